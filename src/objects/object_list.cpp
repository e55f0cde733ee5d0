/*
 * Keeps one roll of every type's registry, so that a collection can mark through all of them
 * before it sweeps any.
 */
#include "objects/object_list.h"

#include <algorithm>

namespace objects {
namespace {

std::vector<registry_base*>& registries() {
    // Built inside the first registry's constructor, so it outlives every static registry.
    static std::vector<registry_base*> all;
    return all;
}

} // namespace

registry_base::registry_base() {
    registries().push_back(this);
}
registry_base::~registry_base() {
    std::erase(registries(), this);
}

void collect() {
    marker m;
    for (auto* r : registries())
        r->mark_roots(m);
    for (auto* r : registries())
        r->sweep(m);
}

std::size_t tracked_objects() {
    std::size_t n = 0;
    for (auto* r : registries())
        n += r->tracked();
    return n;
}

} // namespace objects
