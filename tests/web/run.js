// Plays the browser build of VOLTRANE in headless Chromium, driving it through
// the DevTools protocol (playwright-core), and holds what it shows against the
// desktop build's own results, which run.sh works out first:
//
//   node run.js PAGE_DIR RECORDINGS_DIR EXPECTED_DIR OUT_DIR
//
// EXPECTED_DIR holds voltrane_replay_frames' output for each kept recording
// (NAME.txt) and for the title screen of seed 4242 (title.txt). The game the
// browser records here is left in OUT_DIR/browser_game.vrec for run.sh to
// replay on the desktop.
'use strict';
const { chromium } = require('playwright-core');
const http = require('http');
const fs = require('fs');
const path = require('path');

const [pageDir, recordingsDir, expectedDir, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error('usage: node run.js PAGE_DIR RECORDINGS_DIR EXPECTED_DIR OUT_DIR');
  process.exit(2);
}
const titleSeed = 4242;
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.vrec': 'text/plain', '.txt': 'text/plain', '.png': 'image/png',
                '.webmanifest': 'application/manifest+json' };

// The page and the recordings, on 127.0.0.1 only.
function serve() {
  const server = http.createServer((req, res) => {
    let p = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    if (p === '/') p = '/index.html';
    const base = path.resolve(p.startsWith('/rec/') ? recordingsDir : pageDir);
    const file = path.join(base, path.normalize(p.replace(/^\/rec\//, '/')));
    if (!file.startsWith(base + path.sep)) { res.writeHead(403); res.end(); return; }
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404); res.end(); return; }
      // A new build put up: the service worker with another version.
      if (server.version && p === '/sw.js')
        data = data.toString().replace(/const version = '[^']*'/, `const version = '${server.version}'`);
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      res.end(data);
    });
  });
  // Its connections, so that closing it cuts the network for real.
  const sockets = new Set();
  server.on('connection', (c) => { sockets.add(c); c.on('close', () => sockets.delete(c)); });
  server.cut = () => new Promise((resolve) => {
    server.close(resolve);
    for (const c of sockets) c.destroy();
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

let failures = 0;
function check(ok, what, detail) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${!ok && detail ? ': ' + detail : ''}`);
  if (!ok) failures++;
}

// FNV-1a over the canvas's pixels as 0xRRGGBB words: the desktop's picture digest.
async function canvasDigest(page) {
  return page.evaluate(() => {
    const c = document.getElementById('canvas');
    if (!c.width || !c.height) return 'empty'; // between two runs of the game
    const px = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let h = 0xcbf29ce484222325n;
    const prime = 0x100000001b3n, mask = (1n << 64n) - 1n;
    for (let i = 0; i < px.length; i += 4) {
      h ^= BigInt((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
      h = (h * prime) & mask;
    }
    return h.toString(16).padStart(16, '0');
  });
}

// The picture digest (as canvasDigest) of a PNG file's pixels, decoded by the browser.
function pictureDigest(page, png) {
  return page.evaluate(async (b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
                                           { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const c = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = c.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    let h = 0xcbf29ce484222325n;
    const prime = 0x100000001b3n, mask = (1n << 64n) - 1n;
    for (let i = 0; i < px.length; i += 4) {
      h ^= BigInt((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
      h = (h * prime) & mask;
    }
    return h.toString(16).padStart(16, '0');
  }, png.toString('base64'));
}

// Two of the page's animation frames: the game has run at least one frame since.
function frames(page) {
  return page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

async function tap(page, key) {
  await page.keyboard.down(key);
  await page.waitForTimeout(120); // held for several frames, as a player's finger would,
  await frames(page); // and however slowly the machine runs them
  await page.keyboard.up(key);
}

// Asks `probe` until it answers true or the time is up; the last answer counts.
// A busy machine runs the page's frames late, never differently.
async function eventually(probe, seconds = 10) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    if (await probe()) return true;
    if (Date.now() > until) return false;
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Waits for the page's report of a watched recording.
async function report(page, seconds) {
  await page.waitForFunction(() => window.voltraneReport, null,
                             { timeout: seconds * 1000, polling: 500 });
  return page.evaluate(() => window.voltraneReport);
}

function expected(name) {
  return fs.readFileSync(path.join(expectedDir, name), 'utf8');
}

function firstDifference(a, b) {
  const la = a.split('\n'), lb = b.split('\n');
  for (let i = 0; i < Math.max(la.length, lb.length); i++)
    if (la[i] !== lb[i]) return `line ${i + 1}: browser "${la[i]}", desktop "${lb[i]}"`;
  return '';
}

// The box of the element `selector` matches on the page.
function rect(page, selector) {
  return page.evaluate((sel) => {
    const r = document.querySelector(sel).getBoundingClientRect();
    return { x: r.x, y: r.y, w: r.width, h: r.height };
  }, selector);
}

// The page's visible buttons that overlap the picture, by name.
function buttonsOverPicture(page) {
  return page.evaluate(() => {
    const c = document.getElementById('canvas').getBoundingClientRect();
    return [...document.querySelectorAll('button')].filter((b) => {
      const r = b.getBoundingClientRect();
      const shown = r.width > 0 && r.height > 0 && getComputedStyle(b).visibility !== 'hidden' &&
                    b.closest('[hidden]') === null;
      return shown && r.left < c.right - 0.5 && r.right > c.left + 0.5 &&
             r.top < c.bottom - 0.5 && r.bottom > c.top + 0.5;
    }).map((b) => b.getAttribute('aria-label') || b.textContent);
  });
}

// Fingers on a touch screen, through the browser's own touch input: `points`
// are the fingers down from now on ({id, x, y}); none lifts them all.
let fingersDown = 0;
async function fingers(cdp, points) {
  const type = points.length === 0 ? 'touchEnd' : fingersDown === 0 ? 'touchStart' :
               points.length > fingersDown ? 'touchStart' : 'touchMove';
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  fingersDown = points.length;
}
async function centre(page, name) {
  const b = await page.getByRole('button', { name, exact: true }).boundingBox();
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
}

// The recording the page's game is writing, once it holds the Escape that left the game.
async function gameLeftByEscape(page) {
  let game = '';
  await eventually(async () => {
    game = await page.evaluate(() => {
      const FS = window.Module.FS, dir = '/voltrane/games';
      const names = FS.readdir(dir).filter((n) => n.endsWith('.vrec')).sort();
      return names.length ? FS.readFile(`${dir}/${names[names.length - 1]}`, { encoding: 'utf8' }) : '';
    });
    return /\+escape/.test(game);
  });
  return game;
}

// A game on a phone by touch alone: start, turn, faster, turn while firing,
// pause, resume, and the menu; returns the recording it leaves.
async function playByTouch(phone) {
  const cdp = await phone.context().newCDPSession(phone);
  const at = {};
  for (const name of ['Turn left', 'Turn right', 'Faster', 'Fire', 'Pause', 'Menu'])
    at[name] = await centre(phone, name);
  const finger = (id, name) => ({ id, x: at[name].x, y: at[name].y });
  async function hold(ms) {
    await phone.waitForTimeout(ms);
    await frames(phone);
  }
  async function touchTap(name) {
    await fingers(cdp, [finger(1, name)]);
    await hold(150);
    await fingers(cdp, []);
    await hold(100);
  }
  await touchTap('Fire'); // START
  await fingers(cdp, [finger(1, 'Turn left')]);
  await hold(400);
  await fingers(cdp, []);
  await touchTap('Faster');
  await fingers(cdp, [finger(1, 'Turn right')]);
  await hold(100);
  await fingers(cdp, [finger(1, 'Turn right'), finger(2, 'Fire')]);
  await hold(400);
  await fingers(cdp, [finger(1, 'Turn right')]);
  await hold(100);
  await fingers(cdp, []);
  await touchTap('Pause');
  await hold(300);
  const a = await canvasDigest(phone);
  await hold(500);
  const b = await canvasDigest(phone);
  check(a === b, 'the Pause control stops the game');
  await touchTap('Pause');
  check(await eventually(async () => (await canvasDigest(phone)) !== b), 'and takes it on again');
  await touchTap('Menu');
  const game = await gameLeftByEscape(phone);
  return game;
}

async function main() {
  const server = await serve();
  const origin = `http://127.0.0.1:${server.address().port}`;
  const browserArgs = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                       '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: browserArgs,
  });
  const errors = [];
  const warnings = [];
  // `stored`: what the browser's storage holds for the scores before the page starts;
  // `device`: the context's options (a phone's screen and touch), a computer's by default.
  async function open(query, stored, device, at = origin) {
    const context = await browser.newContext(device || { viewport: { width: 1000, height: 700 } });
    if (stored !== undefined)
      await context.addInitScript((v) => window.localStorage.setItem('voltrane/scores.dat', v), stored);
    const page = await context.newPage();
    page.on('pageerror', (e) => errors.push(e.message));
    page.on('console', (m) => {
      if (m.type() === 'error') errors.push(m.text());
      if (m.type() === 'warning') warnings.push(m.text());
    });
    await page.goto(`${at}/${query}`);
    return page;
  }
  const started = (page) => page.waitForFunction(() => window.Module && window.Module.voltranePicture,
                                                 null, { timeout: 30000 }).then(() => true, () => false);

  // ---- A game played with the keyboard -------------------------------------------------
  const titles = new Set(expected('title.txt').split('\n')
    .filter((l) => l.startsWith('frame ')).map((l) => l.split(' ')[2]));
  const page = await open(`?seed=${titleSeed}`);
  await page.waitForFunction(() => window.Module && window.Module.voltranePicture, null,
                             { timeout: 30000 });
  const shown = await canvasDigest(page);
  check(titles.has(shown), 'the title screen comes up by itself, a frame of the desktop\'s title ' +
        `for seed ${titleSeed}`, `picture ${shown} is none of the desktop's first ${titles.size}`);
  const box = await rect(page, '#canvas');
  check(Math.abs(box.w / box.h - 4 / 3) < 0.01 && box.h === 700 - 44 && Math.abs(box.x + box.w / 2 - 500) < 1,
        'the picture fills the page\'s height above the buttons\' bar, 4:3, centred', JSON.stringify(box));
  check(await page.evaluate(() => document.getElementById('note').textContent.includes('for sound')),
        'the page asks for a key or a click before any sound');

  await tap(page, 'Space');
  check(await eventually(async () => !titles.has(await canvasDigest(page))),
        'Space starts a game: the title is gone');
  check(await eventually(() => page.evaluate(() => window.Module.SDL2.audioContext.state === 'running')),
        'the first key lets the music play');
  let peak = 0;
  await eventually(async () => {
    peak = await page.evaluate(() => {
      const out = window.Module.SDL2.audio && window.Module.SDL2.audio.currentOutputBuffer;
      let most = 0;
      if (out) for (const v of out.getChannelData(0)) most = Math.max(most, Math.abs(v));
      return most;
    });
    return peak > 0.001;
  });
  check(peak > 0.001, 'the music is heard: what went to the speakers last is no silence',
        `peak ${peak}`);
  check(await page.evaluate(() => getComputedStyle(document.getElementById('note')).display) === 'none',
        'the note about sound goes with the first key');
  await page.keyboard.down('ArrowLeft');
  await page.waitForTimeout(500);
  await frames(page);
  await page.keyboard.up('ArrowLeft');

  // F12 downloads the picture once per press, named as the desktop names it.
  const pictures = [];
  page.on('download', (d) => pictures.push(d.suggestedFilename()));
  const pictureName = /^VOLTRANE_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_01\.png$/;
  await tap(page, 'F12');
  await eventually(async () => pictures.length > 0);
  await page.waitForTimeout(500); // the frames after the press bring no more
  await frames(page);
  check(pictures.length === 1 && pictureName.test(pictures[0]),
        'F12 downloads the picture once, named by the date and time', JSON.stringify(pictures));

  // Losing the focus pauses: the picture stands still until P.
  await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
  await page.waitForTimeout(400);
  await frames(page);
  const pausedA = await canvasDigest(page);
  await page.waitForTimeout(600);
  const pausedB = await canvasDigest(page);
  check(pausedA === pausedB, 'the game stands still once the page loses the focus');
  await tap(page, 'F12');
  check(await eventually(async () => pictures.length === 2) &&
        (await canvasDigest(page)) === pausedB,
        'F12 while paused downloads the paused picture at once, and the game stays paused',
        JSON.stringify(pictures));
  await page.evaluate(() => window.dispatchEvent(new FocusEvent('focus')));
  await tap(page, 'p');
  check(await eventually(async () => (await canvasDigest(page)) !== pausedB),
        'P takes the game on again');

  await tap(page, 'Escape');
  const game = await gameLeftByEscape(page);
  fs.writeFileSync(path.join(outDir, 'browser_game.vrec'), game);
  check(/^voltrane-replay 1\nseed 4242\n/.test(game) && /\+space/.test(game) &&
        /\+left/.test(game) && /\+escape/.test(game) && /digest 60 /.test(game),
        'the game is recorded: its seed, Space, Left, Escape and digests');

  // ---- The last games outlive the visit --------------------------------------------------
  // Once the page has kept the game (its copy holds the Escape) and kept once more after
  // that (the copy is surely written), a reload still offers it.
  const keptHas = () => page.evaluate(() => {
    const FS = window.Module.FS, dir = '/voltrane/kept';
    return FS.readdir(dir).filter((n) => n.endsWith('.vrec'))
      .some((n) => /\+escape/.test(FS.readFile(`${dir}/${n}`, { encoding: 'utf8' })));
  });
  const keptCount = () => page.evaluate(() => window.voltraneKept || 0);
  let keptAfter = -1;
  const kept = await eventually(keptHas, 20) &&
               await eventually(async () => {
                 if (keptAfter < 0) keptAfter = await keptCount();
                 return (await keptCount()) > keptAfter;
               }, 20);
  check(kept, 'the page keeps the game in the browser\'s storage as it goes');
  await page.reload();
  check(await started(page), 'the title comes up again after a reload');
  const offered = page.waitForEvent('download', { timeout: 10000 }).catch(() => null);
  await page.getByRole('button', { name: 'Last game\'s recording' }).click();
  const download = await offered;
  const text = download ? fs.readFileSync(await download.path(), 'utf8') : '';
  check(/^voltrane-replay 1\nseed 4242\n/.test(text) && /\+left/.test(text) && /\+escape/.test(text),
        'after a reload the last game\'s recording is still offered, the game of the visit before',
        download ? text.slice(0, 80) : 'no download');

  // The kept games come back only once the title shows, after this run's recording began:
  // room must be made among them then, as the run's start makes it (the newest five stay,
  // older ones while they take 512 kB together). Six old 300 kB games kept, and a reload:
  // the oldest must go, the newest stay.
  const oldGame = (d) => `game_2020-01-0${d}_00-00-00_01.vrec`;
  await page.evaluate((names) => new Promise((resolve) => {
    const FS = window.Module.FS;
    names.forEach((n, i) => {
      FS.writeFile(`/voltrane/kept/${n}`, 'voltrane-replay 1\n' + '#'.repeat(300 * 1024));
      FS.utime(`/voltrane/kept/${n}`, Date.UTC(2020, 0, i + 1), Date.UTC(2020, 0, i + 1));
    });
    FS.syncfs(false, resolve);
  }), [1, 2, 3, 4, 5, 6].map(oldGame));
  await page.reload();
  const oldKept = () => page.evaluate(() => window.Module && window.Module.FS ?
    window.Module.FS.readdir('/voltrane/games').filter((n) => n.startsWith('game_2020')) : []);
  check(await eventually(async () => {
    const names = await oldKept();
    return names.includes(oldGame(6)) && !names.includes(oldGame(1));
  }, 20), 'kept games that come back after the title are pruned as at a run\'s start',
        (await oldKept()).join(' '));
  await page.evaluate(() => new Promise((resolve) => {
    const FS = window.Module.FS;
    ['/voltrane/games', '/voltrane/kept'].forEach((dir) => FS.readdir(dir)
      .filter((n) => n.startsWith('game_2020')).forEach((n) => FS.unlink(`${dir}/${n}`)));
    FS.syncfs(false, resolve);
  }));

  // ---- Leaving the page's game is a choice -----------------------------------------------
  await tap(page, 'Escape');
  await page.waitForTimeout(300);
  await frames(page);
  const afterEscape = await canvasDigest(page);
  check(await eventually(async () => (await canvasDigest(page)) !== afterEscape) &&
        await page.evaluate(() => document.getElementById('ended').hidden),
        'Escape on the title leaves the game running');
  await tap(page, 'ArrowDown');
  await tap(page, 'Space');
  const again = page.getByRole('button', { name: 'Play again' });
  check(await eventually(() => again.isVisible()), 'QUIT ends the game into "Play again"');
  await again.click();
  check(await eventually(async () => titles.has(await canvasDigest(page))) &&
        !(await again.isVisible()),
        '"Play again" starts a new game without reloading: its title is up');
  await tap(page, 'Space');
  check(await eventually(async () => !titles.has(await canvasDigest(page))),
        'and Space starts a game in it');
  await page.context().close();

  // ---- Every screen: the page's controls never cover the picture -------------------------
  const computer = await open(`?seed=${titleSeed}`);
  await started(computer);
  for (const [w, h] of [[800, 600], [1024, 768], [1280, 800], [1000, 700], [1920, 1080]]) {
    await computer.setViewportSize({ width: w, height: h });
    await frames(computer);
    const over = await buttonsOverPicture(computer);
    const pads = await computer.getByRole('button', { name: 'Fire', exact: true }).isVisible();
    const shown = await rect(computer, '#canvas');
    check(over.length === 0 && !pads && Math.abs(shown.w / shown.h - 4 / 3) < 0.01 &&
          (Math.abs(shown.w - w) < 1 || Math.abs(shown.h - (h - 44)) < 1),
          `at ${w} x ${h} no button covers the picture, there are no touch controls, and the ` +
          'picture takes all the room left', JSON.stringify({ over, pads, shown }));
  }
  await computer.context().close();

  // ---- A phone: touch controls beside the picture, a game played by touch alone -----------
  const controls = ['Turn left', 'Turn right', 'Faster', 'Slower', 'Fire', 'Pause', 'Menu'];
  let touchGame = '';
  for (const [how, w, h] of [['portrait', 390, 844], ['landscape', 844, 390]]) {
    const phone = await open(`?seed=${titleSeed}`, undefined,
                             { viewport: { width: w, height: h }, hasTouch: true, isMobile: true,
                               deviceScaleFactor: 2 });
    await started(phone);
    const sizes = [];
    for (const name of controls) {
      const b = await phone.getByRole('button', { name, exact: true }).boundingBox();
      sizes.push(b ? Math.min(b.width, b.height) : 0);
    }
    const over = await buttonsOverPicture(phone);
    const shown = await rect(phone, '#canvas');
    const still = await phone.evaluate(() => {
      const st = getComputedStyle(document.body);
      return st.touchAction === 'none' && st.userSelect === 'none';
    });
    check(still, `a phone in ${how}: the page neither scrolls, zooms nor selects under the fingers`);
    check(sizes.every((s) => s >= 40) && over.length === 0 && shown.w >= (how === 'portrait' ? w - 1 : 450),
          `a phone in ${how}: every control (${controls.join(', ')}) is shown, large enough for a ` +
          'thumb, and none covers the picture', JSON.stringify({ sizes, over, shown }));
    await phone.screenshot({ path: path.join(outDir, `phone_${how}.png`) });
    if (how === 'landscape') touchGame = await playByTouch(phone);
    await phone.context().close();
  }
  fs.writeFileSync(path.join(outDir, 'touch_game.vrec'), touchGame);
  // Whether the touches were held together: the key changes in order, each
  // frame's keys as a set.
  const held = new Set();
  let together = false;
  for (const line of touchGame.split('\n')) {
    const m = /^\d+ \d+ ([+-])(\w+)$/.exec(line);
    if (!m) continue;
    if (m[1] === '+') held.add(m[2]); else held.delete(m[2]);
    if (held.has('right') && held.has('space')) together = true;
  }
  check(/^voltrane-replay 1\nseed 4242\n/.test(touchGame) &&
        ['+space', '+left', '-left', '+up', '+right', '+escape'].every((k) => touchGame.includes(k)) &&
        together,
        'a game played by touch alone is recorded as those keys, turning while firing among them');

  // ---- A game that ends, entering its score into the browser's storage -------------------
  // A stored table that is no base64 is dropped with one warning; the title comes up.
  const spoilt = 'not base64!';
  const bad = await open(`?seed=${titleSeed}`, spoilt);
  check(await bad.waitForFunction(() => window.Module && window.Module.voltranePicture, null,
                                  { timeout: 30000 }).then(() => true, () => false) &&
        warnings.filter((w) => w.includes('could not be read')).length === 1,
        'a stored table that cannot be read is dropped with one warning, and the title comes up',
        JSON.stringify(warnings));
  await bad.context().close();

  // Starting from the same unreadable value: the game overs write a good table over it.
  const tape = await open('?tape=/rec/waves_and_game_overs.vrec', spoilt);
  const taped = await report(tape, 300);
  const wanted = expected('waves_and_game_overs.txt');
  check(taped === wanted, 'a game played from a recording ends like the desktop\'s, frame for frame',
        firstDifference(taped, wanted));
  const stored = await tape.evaluate(() => window.localStorage.getItem('voltrane/scores.dat'));
  const bytes = stored ? Buffer.from(stored, 'base64') : Buffer.alloc(0);
  const table = [];
  for (let i = 0; i + 4 <= bytes.length; i += 4) table.push(bytes.readInt32LE(i));
  const wantedTable = wanted.split('\n').find((l) => l.startsWith('scores ')).slice(7);
  check(bytes.length === 84 && table.join(' ') === wantedTable,
        'its game overs leave the table in the browser\'s storage, 84 bytes',
        `${bytes.length} bytes: ${table.join(' ')}; the desktop's: ${wantedTable}`);
  await tape.context().close();

  // ---- The kept recordings, frame for frame ------------------------------------------------
  for (const name of ['abandoned_game', 'seven_games']) {
    const watched = await open(`?replay=/rec/${name}.vrec`);
    const got = await report(watched, 300);
    const want = expected(`${name}.txt`);
    const frames = want.split('\n').filter((l) => l.startsWith('frame ')).length;
    check(got === want, `${name}.vrec replays in the browser with the desktop's ${frames} pictures, ` +
          'digests and scores', firstDifference(got, want));
    // Every 60th frame went to the canvas, each converting only the blocks
    // that had changed since the one before: the last must be there whole.
    const last = want.split('\n').filter((l) => l.startsWith('frame ')).pop().split(' ')[2];
    const left = await canvasDigest(watched);
    check(left === last, 'and the canvas is left with its last picture, pixel for pixel',
          `the canvas ${left}, the last frame ${last}`);
    await watched.context().close();
  }

  // ---- A recording dropped onto the page: watched there, paused, stepped, moved in ----------
  const frameOf = new Map(); // a picture's digest: the first frame of seven_games.vrec showing it
  for (const line of expected('seven_games.txt').split('\n')) {
    const m = /^frame (\d+) ([0-9a-f]{16})$/.exec(line);
    if (m && !frameOf.has(m[2])) frameOf.set(m[2], Number(m[1]));
  }
  const viewer = await open(`?seed=${titleSeed}`);
  await started(viewer);
  await viewer.evaluate((text) => {
    const dt = new DataTransfer();
    dt.items.add(new File([text], 'seven_games.vrec', { type: 'text/plain' }));
    document.getElementById('canvas').dispatchEvent(
      new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, fs.readFileSync(path.join(recordingsDir, 'seven_games.vrec'), 'utf8'));
  // The frame F12 saves (the game's picture, without the watching overlay).
  async function shownFrame() {
    const saved = viewer.waitForEvent('download', { timeout: 10000 }).catch(() => null);
    await tap(viewer, 'F12');
    const d = await saved;
    if (!d) return undefined;
    return frameOf.get(await pictureDigest(viewer, fs.readFileSync(await d.path())));
  }
  await viewer.waitForTimeout(1500);
  await tap(viewer, 'p');
  await viewer.waitForTimeout(300);
  await frames(viewer);
  const stillA = await canvasDigest(viewer);
  await viewer.waitForTimeout(600);
  const stillB = await canvasDigest(viewer);
  const pausedAt = await shownFrame();
  check(stillA === stillB && !titles.has(stillA) && pausedAt > 1,
        'a recording dropped onto the page plays there, and P stops it on one of its frames',
        `frame ${pausedAt}`);
  await tap(viewer, 'ArrowRight');
  const stepped = await shownFrame();
  check(stepped === pausedAt + 1, 'Right while stopped steps one frame', `${pausedAt} then ${stepped}`);
  const shownAt = await rect(viewer, '#canvas');
  await viewer.mouse.click(shownAt.x + (16 + 0.5 * 768) * shownAt.w / 800,
                           shownAt.y + 570 * shownAt.h / 600);
  let jumped;
  await eventually(async () => {
    jumped = await shownFrame();
    return jumped !== stepped;
  }, 30);
  check(jumped >= 5300 && jumped <= 5500,
        'a click halfway along the progress bar goes to the frame halfway (of 10800)', `frame ${jumped}`);
  await tap(viewer, 'p');
  check(await eventually(async () => (await canvasDigest(viewer)) !== stillB), 'and P plays on from there');
  await tap(viewer, 'Escape');
  check(await eventually(async () => titles.has(await canvasDigest(viewer)), 20),
        'Escape leaves the recording for the game\'s title');
  await viewer.context().close();

  // ---- Browsers without WebAssembly SIMD -------------------------------------------------
  const plain = await open('?replay=/rec/abandoned_game.vrec&simd=0');
  const plainGot = await report(plain, 300);
  const plainEngine = await plain.evaluate(() => window.voltraneEngine);
  check(plainEngine === 'voltrane-nosimd.js' && plainGot === expected('abandoned_game.txt'),
        'the build without SIMD replays abandoned_game.vrec to the desktop\'s pictures and digests',
        `${plainEngine}: ${firstDifference(plainGot, expected('abandoned_game.txt'))}`);
  await plain.context().close();

  // ---- Installable, and playable with the network gone ------------------------------------
  // A browser profile of its own: Chromium offers no installing in the private
  // profiles the other checks use.
  const site = await serve();
  const profile = fs.mkdtempSync(path.join(outDir, 'profile-'));
  const installed = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: browserArgs,
    viewport: { width: 1000, height: 700 },
  });
  const visit = installed.pages()[0] || await installed.newPage();
  visit.on('pageerror', (e) => errors.push(e.message));
  visit.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await visit.goto(`http://127.0.0.1:${site.address().port}/?seed=${titleSeed}`);
  await started(visit);
  const devtools = await installed.newCDPSession(visit);
  const manifest = await devtools.send('Page.getAppManifest');
  check(manifest.errors.length === 0 && /"name": "VOLTRANE"/.test(manifest.data),
        'Chromium reads the manifest without errors', JSON.stringify(manifest.errors));
  await visit.evaluate(() => navigator.serviceWorker.ready);
  const installable = await devtools.send('Page.getInstallabilityErrors').catch((e) => ({ failed: e.message }));
  check(Array.isArray(installable.installabilityErrors) && installable.installabilityErrors.length === 0,
        'Chromium finds the page installable', JSON.stringify(installable));
  const cachesNow = () => visit.evaluate(() => caches.keys());
  const first = await cachesNow();
  site.version = 'next-build';
  await visit.reload();
  await started(visit);
  check(first.length === 1 && await eventually(async () =>
          JSON.stringify(await cachesNow()) === '["voltrane-next-build"]', 20),
        'a new build put up is taken up by the next visit, and the old copy goes',
        JSON.stringify({ first, now: await cachesNow() }));
  await site.cut();
  await installed.setOffline(true);
  await visit.reload().catch(() => {});
  const offline = await started(visit);
  if (offline) await tap(visit, 'Space');
  check(offline && await eventually(async () => !titles.has(await canvasDigest(visit))),
        'with the network cut after a first visit, a reload shows the title and plays');
  // The music comes beside the code, fetched once the title shows: it must be kept too.
  const musicOffline = await visit.evaluate(() => fetch('Music.ogg')
    .then((r) => (r.ok ? r.arrayBuffer() : null)).then((b) => (b ? b.byteLength : 0)).catch(() => 0));
  check(musicOffline > 1e6, 'and its music is there offline too', `${musicOffline} bytes`);
  await installed.close();
  fs.rmSync(profile, { recursive: true, force: true });

  // ---- Opened from the disk ----------------------------------------------------------------
  const fromDisk = await (await browser.newContext()).newPage();
  await fromDisk.goto('file://' + path.resolve(pageDir, 'index.html'));
  const said = await fromDisk.evaluate(() => document.getElementById('note').textContent);
  check(/must be served/.test(said) && /http\.server/.test(said),
        'opened from the disk, the page says how to serve it', said);
  await fromDisk.context().close();

  check(errors.length === 0, 'no errors on the pages', errors.join(' | '));
  await browser.close();
  server.close();
  console.log(failures ? `${failures} check(s) failed` : 'all checks passed');
  process.exit(failures ? 1 : 0);
}

main().catch((e) => { console.error(e); process.exit(1); });
