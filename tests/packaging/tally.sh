# Counting checks for the packaging test scripts, which source this file.
#   fail "what went wrong"   counts a failure and says what it was
#   ok                       counts a check that passed
#   tally NAME               prints "NAME: N passed, N failed"; false on any failure
failures=0
passed=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
ok() {
    passed=$((passed + 1))
}
tally() {
    echo "$1: $passed passed, $failures failed"
    [ "$failures" -eq 0 ]
}
