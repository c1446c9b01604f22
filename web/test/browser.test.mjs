// The page in headless Chromium, served from 127.0.0.1: it loads, a touch drag foams the
// windscreen, the level plays to its hand-off, and the saved level counter survives a reload.
// Run by web/test.sh: SUDSY_SITE names the built page's folder.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const site = process.env.SUDSY_SITE;
const pictures = process.env.SUDSY_PICTURES ?? mkdtempSync(join(tmpdir(), 'sudsy-pictures-'));
const savesFile = '/home/web_user/.local/share/sudsy/prefs.json';
let server, origin, browser, profile;

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch { /* next */ }
  }
  throw new Error('no chromium on PATH; set CHROMIUM');
}

before(async () => {
  assert.ok(site, 'set SUDSY_SITE to the built page folder');
  server = spawn(process.execPath, [process.env.SUDSY_SERVER ?? join(here, '..', 'serve.mjs'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  origin = await new Promise((resolve, reject) => {
    server.stdout.on('data', (d) => {
      const m = d.toString().match(/http:\/\/127\.0\.0\.1:\d+/);
      if (m) resolve(m[0]);
    });
    server.on('exit', (code) => reject(new Error(`server exited with ${code}`)));
  });
  profile = mkdtempSync(join(tmpdir(), 'sudsy-chromium-'));
  browser = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(),
    headless: true,
    viewport: { width: 360, height: 640 },
    deviceScaleFactor: 1,
    hasTouch: true,
    isMobile: true,
    args: ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--no-first-run', '--disable-quic', '--autoplay-policy=no-user-gesture-required'],
  });
});

after(async () => {
  await browser?.close();
  server?.kill();
  if (profile) rmSync(profile, { recursive: true, force: true });
});

// Opens the page and waits for the game's first frame; returns the page and its load time.
async function open(query) {
  const page = browser.pages()[0] ?? await browser.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('page error: ' + e.message));
  const started = Date.now();
  await page.goto(`${origin}/${query}`);
  await page.waitForFunction(() => window.sudsyStarted !== undefined, null, { timeout: 60_000 });
  return { page, log, loadMs: Date.now() - started };
}

// The game's trace so far, as events.
async function trace(page) {
  const text = await page.evaluate(() => {
    try { return Module.FS.readFile('/tmp/trace.jsonl', { encoding: 'utf8' }); } catch { return ''; }
  });
  return text.split('\n').filter(Boolean).map((l) => JSON.parse(l));
}

async function waitFor(page, what, predicate, seconds) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    const events = await trace(page);
    if (predicate(events)) return events;
    await page.waitForTimeout(250);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// Real touch events: a finger goes down, sweeps the rows of a box, and lifts.
async function sweep(page, box, rows, msPerRow) {
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
  const steps = 12;
  await touch('touchStart', box.x, box.y);
  for (let r = 0; r < rows; ++r) {
    const y = box.y + (box.height * r) / Math.max(1, rows - 1);
    for (let s = 0; s <= steps; ++s) {
      const t = r % 2 === 0 ? s / steps : 1 - s / steps;
      await touch('touchMove', box.x + box.width * t, y);
      await page.waitForTimeout(msPerRow / steps);
    }
  }
  await touch('touchEnd', 0, 0);
  await cdp.detach();
}

// How much of a picture's region changed between two pictures, 0..1 (on its PNG bytes decoded by
// the page itself, so the test needs no image library).
async function changedShare(page, before, afterPic, region) {
  return page.evaluate(async ({ a, b, region }) => {
    const load = async (b64) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64;
      await img.decode();
      const c = new OffscreenCanvas(img.width, img.height);
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return g.getImageData(region.x, region.y, region.width, region.height).data;
    };
    const pa = await load(a), pb = await load(b);
    let changed = 0;
    for (let i = 0; i < pa.length; i += 4) {
      const d = Math.abs(pa[i] - pb[i]) + Math.abs(pa[i + 1] - pb[i + 1]) + Math.abs(pa[i + 2] - pb[i + 2]);
      if (d > 40) ++changed;
    }
    return changed / (pa.length / 4);
  }, { a: before.toString('base64'), b: afterPic.toString('base64'), region });
}

// The glass sits in the middle of the portrait frame once the camera has come down to it.
const glass = { x: 60, y: 250, width: 240, height: 160 };

test('a touch drag puts foam on the windscreen', async () => {
  const { page, log, loadMs } = await open('?scene=wind%20screen&trace=1');
  console.log(`load to first frame: ${loadMs} ms`);
  await waitFor(page, 'the windscreen', (ev) => ev.some((e) => e.event === 'scene' || e.scene === 'wind screen'), 30);
  // The shutter rolls up and the camera comes down to the glass.
  await page.waitForTimeout(4500);
  const beforePic = await page.screenshot({ path: join(pictures, 'glass-before.png') });
  await sweep(page, glass, 4, 700);
  await page.waitForTimeout(300);
  const afterPic = await page.screenshot({ path: join(pictures, 'glass-after.png') });
  const share = await changedShare(page, beforePic, afterPic, glass);
  assert.ok(share > 0.2, `only ${(share * 100).toFixed(1)}% of the glass changed; log:\n${log.join('\n')}`);
});

test('the windscreen plays to its hand-off and the saved level counter survives a reload', async () => {
  const first = await open('?scene=wind%20screen&bot=wind_screen&trace=1');
  const events = await waitFor(first.page, 'the hand-off', (ev) => ev.some((e) => e.event === 'handoff'), 120);
  assert.equal(events.filter((e) => e.event === 'handoff').length, 1);
  await first.page.screenshot({ path: join(pictures, 'handoff.png') });
  // The save reaches the browser's storage a moment after the game writes it.
  await first.page.waitForFunction(() => (Module.savesWritten ?? 0) > 0, null, { timeout: 10_000 });
  const saved = await first.page.evaluate((f) => Module.FS.readFile(f, { encoding: 'utf8' }), savesFile);
  const counter = (text) => Number(text.match(/"LevelCounter"\s*:\s*(\d+)/)?.[1]);
  assert.ok(counter(saved) >= 2, `saved counter: ${saved}`);

  const again = await open('');
  const reloaded = await again.page.evaluate((f) => Module.FS.readFile(f, { encoding: 'utf8' }), savesFile);
  assert.equal(counter(reloaded), counter(saved));
});
