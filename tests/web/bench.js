// The browser's figures for the benchmark table: the frame times of a kept
// recording played back in headless Chromium (the page's ?bench=); the time
// from navigation to the game's first title frame beside the same for a bare
// page (SDL's window cleared once, web/bare), each a first visit with nothing
// cached; and the page's size, as it is and gzip-compressed as a web server
// sends it.
//
//   node bench.js PAGE_DIR RECORDINGS_DIR RECORDING_NAME BARE_PAGE_DIR
'use strict';
const { chromium } = require('playwright-core');
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const [pageDir, recordingsDir, name, bareDir] = process.argv.slice(2);
// Loads of each page for the first-frame figure; the median is printed.
const loads = 7;
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

async function main() {
  const server = http.createServer((req, res) => {
    const p = new URL(req.url, 'http://127.0.0.1').pathname;
    const file = p.startsWith('/rec/') ? path.join(recordingsDir, path.basename(p))
               : p.startsWith('/bare/') ? path.join(bareDir, path.basename(p === '/bare/' ? 'voltrane-bare.html' : p))
               : path.join(pageDir, path.basename(p === '/' ? 'index.html' : p));
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'text/plain' });
      res.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    // Chromium's sandbox cannot start as root; anyone else keeps it.
    args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const site = `http://127.0.0.1:${server.address().port}`;
  const page = await browser.newPage();
  await page.goto(`${site}/?bench=/rec/${name}.vrec`);
  await page.waitForFunction(() => window.voltraneReport, null, { timeout: 600000, polling: 500 });
  const report = await page.evaluate(() => window.voltraneReport);
  const timings = report.split('\n').find((l) => l.startsWith('title frames'));
  console.log('browser (headless Chromium): ' + timings);
  // The play frames' means side by side, as the desktop's own figures are
  // printed. Both are the frames' own work: the desktop plays back headless,
  // with no picture to hand over, and the page's frames leave out what it
  // sets aside (its picture put on the canvas every 60th frame, and the
  // browser's turn then), printed apart.
  const playMean = (line) => Number((/play frames: \d+, mean (\d+) us/.exec(line || '') || [])[1]);
  const inPage = playMean(timings), onDesktop = playMean(process.env.VOLTRANE_DESKTOP_TIMINGS);
  const aside = /set aside in (\d+) frames: mean (\d+) us/.exec(timings || '');
  if (inPage && onDesktop)
    console.log(`play frames, mean: the page ${inPage} us, the desktop ${onDesktop} us, ` +
                `${(inPage / onDesktop).toFixed(2)} x (goal <= 1.3 x)` +
                (aside ? `; set aside, the page's hand-over and turn: ${aside[2]} us in each of ` +
                         `${aside[1]} frames` : ''));
  await page.close();

  // A first visit each time, in a context of its own: nothing in the HTTP
  // cache, no compiled code kept, no storage. The two pages take turns, so
  // that a change in the machine's load falls on both alike.
  const firstFrame = async (url) => {
    const context = await browser.newContext();
    const visit = await context.newPage();
    await visit.goto(url);
    const ms = await (await visit.waitForFunction(() => window.voltraneFirstFrame, null,
                                                   { timeout: 60000, polling: 'raf' })).jsonValue();
    await context.close();
    return ms;
  };
  const median = (v) => v.slice().sort((a, b) => a - b)[v.length >> 1];
  const game = [], bare = [];
  for (let i = 0; i < loads; ++i) {
    game.push(await firstFrame(`${site}/`));
    bare.push(await firstFrame(`${site}/bare/`));
  }
  const g = median(game), b = median(bare);
  console.log(`first frame (navigation to the first picture on the canvas, median of ${loads} loads): ` +
              `the page ${g.toFixed(0)} ms, a bare page ${b.toFixed(0)} ms, ${(g / b).toFixed(2)} x ` +
              `(goal <= 1.5 x); the page's loads ${game.map((t) => t.toFixed(0)).join(' ')} ms`);
  await browser.close();
  server.close();

  let raw = 0, packed = 0;
  for (const file of ['index.html', 'voltrane.js', 'voltrane.wasm', 'Music.ogg']) {
    const data = fs.readFileSync(path.join(pageDir, file));
    const gz = zlib.gzipSync(data, { level: 9 }).length;
    raw += data.length;
    packed += gz;
    console.log(`page: ${file} ${(data.length / 1e6).toFixed(2)} MB, gzip ${(gz / 1e6).toFixed(2)} MB`);
  }
  console.log(`page: all ${(raw / 1e6).toFixed(2)} MB, gzip ${(packed / 1e6).toFixed(2)} MB`);
}

main().catch((e) => { console.error(e); process.exit(1); });
