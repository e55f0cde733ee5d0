// The browser's figures for the benchmark table: the frame times of a kept
// recording played back in headless Chromium (the page's ?bench=), and the
// page's size, as it is and gzip-compressed as a web server sends it.
//
//   node bench.js PAGE_DIR RECORDINGS_DIR RECORDING_NAME
'use strict';
const { chromium } = require('playwright-core');
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const [pageDir, recordingsDir, name] = process.argv.slice(2);
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

async function main() {
  const server = http.createServer((req, res) => {
    const p = new URL(req.url, 'http://127.0.0.1').pathname;
    const file = p.startsWith('/rec/') ? path.join(recordingsDir, path.basename(p))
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
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/?bench=/rec/${name}.vrec`);
  await page.waitForFunction(() => window.voltraneReport, null, { timeout: 600000, polling: 500 });
  const report = await page.evaluate(() => window.voltraneReport);
  console.log('browser (headless Chromium): ' + report.split('\n').find((l) => l.startsWith('title frames')));
  await browser.close();
  server.close();

  let raw = 0, packed = 0;
  for (const file of ['index.html', 'voltrane.js', 'voltrane.wasm']) {
    const data = fs.readFileSync(path.join(pageDir, file));
    const gz = zlib.gzipSync(data, { level: 9 }).length;
    raw += data.length;
    packed += gz;
    console.log(`page: ${file} ${(data.length / 1e6).toFixed(2)} MB, gzip ${(gz / 1e6).toFixed(2)} MB`);
  }
  console.log(`page: all ${(raw / 1e6).toFixed(2)} MB, gzip ${(packed / 1e6).toFixed(2)} MB`);
}

main().catch((e) => { console.error(e); process.exit(1); });
