// The browser's figures for the benchmark table: the frame times of a kept
// recording played back in headless Chromium (the page's ?bench=), in turns
// with the desktop's replay of the same recording (voltrane_replay_frames
// --timings); the time
// from navigation to the game's first title frame beside the same for a bare
// page (SDL's window cleared once, web/bare), each a first visit with nothing
// cached; and the page's size, as it is and gzip-compressed as a web server
// sends it.
//
//   node bench.js PAGE_DIR RECORDINGS_DIR RECORDING_NAME BARE_PAGE_DIR DESKTOP_REPLAY_TOOL
//   (VOLTRANE_BENCH_PAIRS=N: pairs of play-backs for the frames, 7 unless set)
'use strict';
const { chromium } = require('playwright-core');
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const os = require('os');
const { execFileSync } = require('child_process');

const [pageDir, recordingsDir, name, bareDir, desktopTool] = process.argv.slice(2);
// Pairs of play-backs, the desktop's and the page's, for the frames' figure.
const pairs = Number(process.env.VOLTRANE_BENCH_PAIRS || 7);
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
      // Isolated from other origins, a page's clock (performance.now, which
      // its steady_clock reads) counts in 5 us steps instead of 100 us ones:
      // the page's frames, some 200 us, are timed about as finely as the
      // desktop's. Only the played-back page is: the first-frame loads are
      // served as a web server serves the page.
      const isolated = new URL(req.url, 'http://127.0.0.1').searchParams.has('bench') ?
        { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' } : {};
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'text/plain', ...isolated });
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
  // The play frames' means, the page's beside the desktop's. Both are the
  // frames' own work: the desktop plays back headless, with no picture to hand
  // over, and the page's frames leave out what it sets aside (its picture put
  // on the canvas every 60th frame, and the browser's turn then), printed
  // apart. The machine's load moves either figure by half from one minute to
  // the next, more than any change to the page does: the two play back in
  // turns, in pairs whose order alternates (desktop then page, page then
  // desktop), so that a change in the load falls on both alike, and the ratio
  // given is that of the two medians, with every pair's own beside it.
  const playMean = (line) => Number((/play frames: \d+, mean (\d+) us/.exec(line || '') || [])[1]);
  const onDesktop = () => {
    const out = execFileSync(desktopTool, ['--timings', path.join(recordingsDir, `${name}.vrec`)],
                             { encoding: 'utf8' });
    const line = out.split('\n').find((l) => l.startsWith('title frames'));
    if (!playMean(line)) throw new Error(`the desktop's replay printed no play frames:\n${out}`);
    return line;
  };
  const inPage = async () => {
    const page = await browser.newPage();
    await page.goto(`${site}/?bench=/rec/${name}.vrec`);
    await page.waitForFunction(() => window.voltraneReport, null, { timeout: 600000, polling: 500 });
    const report = await page.evaluate(() => window.voltraneReport);
    await page.close();
    const line = report.split('\n').find((l) => l.startsWith('title frames'));
    if (!playMean(line)) throw new Error(`the page printed no play frames:\n${report}`);
    return line;
  };
  const load = () => os.loadavg().map((l) => l.toFixed(1)).join(' ');
  const median = (v) => {
    const s = v.slice().sort((a, b) => a - b), n = s.length;
    return n % 2 ? s[n >> 1] : (s[n / 2 - 1] + s[n / 2]) / 2;
  };
  const pagePlay = [], desktopPlay = [], asides = [];
  console.log(`play frames of ${name}, ${pairs} pairs in turns; load average ${load()} at the start`);
  for (let i = 0; i < pairs; ++i) {
    let desktop, browserLine;
    if (i % 2 === 0) {
      desktop = onDesktop();
      browserLine = await inPage();
    } else {
      browserLine = await inPage();
      desktop = onDesktop();
    }
    const p = playMean(browserLine), d = playMean(desktop);
    pagePlay.push(p);
    desktopPlay.push(d);
    const aside = /set aside in (\d+) frames: mean (\d+) us/.exec(browserLine);
    if (aside) asides.push(Number(aside[2]));
    console.log(`pair ${i + 1} (${i % 2 === 0 ? 'desktop first' : 'page first'}, load ${load()}): ` +
                `the page ${p} us, the desktop ${d} us, ${(p / d).toFixed(2)} x`);
    if (i === 0) {
      console.log(`  desktop: ${desktop}`);
      console.log(`  browser (headless Chromium): ${browserLine}`);
    }
  }
  const mp = median(pagePlay), md = median(desktopPlay);
  const ratios = pagePlay.map((p, i) => p / desktopPlay[i]);
  console.log(`play frames, mean, median of ${pairs} runs each: the page ${mp.toFixed(0)} us, ` +
              `the desktop ${md.toFixed(0)} us, ${(mp / md).toFixed(2)} x (goal <= 1.3 x); ` +
              `the pairs' own ratios ${ratios.map((r) => r.toFixed(2)).join(' ')}, ` +
              `median ${median(ratios).toFixed(2)} x; the least of each side's means (the run the ` +
              `load disturbed least) ${Math.min(...pagePlay)} and ${Math.min(...desktopPlay)} us, ` +
              `${(Math.min(...pagePlay) / Math.min(...desktopPlay)).toFixed(2)} x; load average ${load()} at the end` +
              (asides.length ? `; set aside, the page's hand-over and turn: ${median(asides).toFixed(0)} us ` +
                               `in each frame it shows` : ''));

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
