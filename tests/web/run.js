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
                '.vrec': 'text/plain', '.txt': 'text/plain' };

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
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      res.end(data);
    });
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

async function main() {
  const server = await serve();
  const origin = `http://127.0.0.1:${server.address().port}`;
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const errors = [];
  const warnings = [];
  // `stored`: what the browser's storage holds for the scores before the page starts.
  async function open(query, stored) {
    const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
    if (stored !== undefined)
      await context.addInitScript((v) => window.localStorage.setItem('voltrane/scores.dat', v), stored);
    const page = await context.newPage();
    page.on('pageerror', (e) => errors.push(e.message));
    page.on('console', (m) => {
      if (m.type() === 'error') errors.push(m.text());
      if (m.type() === 'warning') warnings.push(m.text());
    });
    await page.goto(`${origin}/${query}`);
    return page;
  }

  // ---- A game played with the keyboard -------------------------------------------------
  const titles = new Set(expected('title.txt').split('\n')
    .filter((l) => l.startsWith('frame ')).map((l) => l.split(' ')[2]));
  const page = await open(`?seed=${titleSeed}`);
  await page.waitForFunction(() => window.Module && window.Module.voltranePicture, null,
                             { timeout: 30000 });
  const shown = await canvasDigest(page);
  check(titles.has(shown), 'the title screen comes up by itself, a frame of the desktop\'s title ' +
        `for seed ${titleSeed}`, `picture ${shown} is none of the desktop's first ${titles.size}`);
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.x, y: r.y, w: r.width, h: r.height };
  });
  check(Math.abs(box.w / box.h - 4 / 3) < 0.01 && box.h === 700 && Math.abs(box.x - 33.33) < 1,
        'the picture fills the page\'s height, 4:3, centred', JSON.stringify(box));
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
  let game = '';
  await eventually(async () => {
    game = await page.evaluate(() => {
      const FS = window.Module.FS, dir = '/voltrane/games';
      const names = FS.readdir(dir).filter((n) => n.endsWith('.vrec')).sort();
      return names.length ? FS.readFile(`${dir}/${names[names.length - 1]}`, { encoding: 'utf8' }) : '';
    });
    return /\+escape/.test(game);
  });
  fs.writeFileSync(path.join(outDir, 'browser_game.vrec'), game);
  check(/^voltrane-replay 1\nseed 4242\n/.test(game) && /\+space/.test(game) &&
        /\+left/.test(game) && /\+escape/.test(game) && /digest 60 /.test(game),
        'the game is recorded: its seed, Space, Left, Escape and digests');
  await page.context().close();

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
    await watched.context().close();
  }

  check(errors.length === 0, 'no errors on the pages', errors.join(' | '));
  await browser.close();
  server.close();
  console.log(failures ? `${failures} check(s) failed` : 'all checks passed');
  process.exit(failures ? 1 : 0);
}

main().catch((e) => { console.error(e); process.exit(1); });
