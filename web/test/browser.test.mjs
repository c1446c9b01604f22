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
  // Nothing leaves this machine: an address elsewhere gets a stand-in page.
  await browser.route((url) => url.origin !== origin,
    (route) => route.fulfill({ status: 200, contentType: 'text/html', body: '<p>elsewhere</p>' }));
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

// The share of a picture's region that is foam-white, 0..1 (the PNG decoded by the page itself,
// so the test needs no image library).
async function foamShare(page, picture, region) {
  return page.evaluate(async ({ png, region }) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + png;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const p = g.getImageData(region.x, region.y, region.width, region.height).data;
    let white = 0;
    for (let i = 0; i < p.length; i += 4) {
      const lo = Math.min(p[i], p[i + 1], p[i + 2]), hi = Math.max(p[i], p[i + 1], p[i + 2]);
      // Foam is white to bluish; the ring that points a stalled player at dirt is cream, so
      // the blue channel tells them apart.
      if (lo > 160 && hi - lo < 60 && p[i + 2] >= p[i] - 8) ++white;
    }
    return white / (p.length / 4);
  }, { png: picture.toString('base64'), region });
}

// Where the buttons are on a 360x640 screen: the consent prompt's "Don't allow" and "Read our
// privacy policy", and the level-complete screen's Next.
const dontAllow = { x: 108, y: 436 };
const policyLink = { x: 180, y: 356 };
const next = { x: 180, y: 498 };

// A new player is asked about ads first, over the level: the answer is a tap like any other. A
// player who has answered sees no prompt, and the tap lands on the bonnet below the glass.
async function answerConsent(page) {
  await page.waitForTimeout(1500);
  await page.touchscreen.tap(dontAllow.x, dontAllow.y);
}

// A band across the glass once the camera has come down to it, to drag over; and the part of
// the screen that holds the glass whether the camera is down or has backed off (it does when the
// foam is on).
const glassBand = { x: 70, y: 260, width: 220, height: 50 };
const glassArea = { x: 70, y: 185, width: 220, height: 220 };

test('a touch drag puts foam on the windscreen, and a link opens in a new tab', async () => {
  const { page, log, loadMs } = await open('?scene=wind%20screen&trace=1');
  console.log(`load to first frame: ${loadMs} ms`);
  // The prompt's privacy policy link leaves the game's tab where it is.
  await page.waitForTimeout(1500);
  const tab = browser.waitForEvent('page', { timeout: 10_000 });
  await page.touchscreen.tap(policyLink.x, policyLink.y);
  const opened = await tab;
  // The new tab may show up before its first address commits.
  await opened.waitForURL(/^https?:\/\//, { timeout: 10_000 });
  assert.equal(await opened.evaluate(() => window.opener), null);
  await opened.close();
  await page.bringToFront();
  await answerConsent(page);
  // The shutter rolls up and the camera comes down to the glass.
  await page.waitForTimeout(4000);
  const beforePic = await page.screenshot({ path: join(pictures, 'glass-before.png') });
  await sweep(page, glassBand, 3, 700);
  await page.waitForTimeout(300);
  const afterPic = await page.screenshot({ path: join(pictures, 'glass-after.png') });
  const before = await foamShare(page, beforePic, glassArea);
  const after = await foamShare(page, afterPic, glassArea);
  console.log(`foam-white share of the glass: ${(before * 100).toFixed(1)}% before, ${(after * 100).toFixed(1)}% after`);
  assert.ok(before < 0.02 && after > 0.08,
    `foam on the glass: ${(before * 100).toFixed(1)}% before, ${(after * 100).toFixed(1)}% after; log:\n${log.join('\n')}`);
});

// The saves as the page holds them, once the browser's storage has them too.
async function settledSave(page, ready) {
  await page.waitForFunction(({ file, ready }) => {
    let text;
    try { text = Module.FS.readFile(file, { encoding: 'utf8' }); } catch { return false; }
    return new Function('text', ready)(text) && Module.savesSettled;
  }, { file: savesFile, ready }, { timeout: 60_000, polling: 250 });
  return page.evaluate((f) => Module.FS.readFile(f, { encoding: 'utf8' }), savesFile);
}
const counter = (text) => Number(text.match(/"LevelCounter"\s*:\s*(\d+)/)?.[1]);

test('the windscreen plays to its hand-off and the saved level counter survives a reload', async () => {
  const first = await open('?scene=wind%20screen&bot=wind_screen&trace=1');
  await answerConsent(first.page);
  const events = await waitFor(first.page, 'the hand-off', (ev) => ev.some((e) => e.event === 'handoff'), 120);
  assert.equal(events.filter((e) => e.event === 'handoff').length, 1);
  await first.page.screenshot({ path: join(pictures, 'handoff.png') });
  // The level-complete screen counts the level when the player goes on: tap Next until it does.
  let saved = '';
  for (const end = Date.now() + 90_000; Date.now() < end && !(counter(saved) >= 2);) {
    await first.page.touchscreen.tap(next.x, next.y);
    await first.page.waitForTimeout(2000);
    saved = await settledSave(first.page, 'return true');
  }
  assert.ok(counter(saved) >= 2, `saved: ${saved}`);

  const again = await open('');
  const reloaded = await again.page.evaluate((f) => Module.FS.readFile(f, { encoding: 'utf8' }), savesFile);
  assert.equal(counter(reloaded), counter(saved));
});

test('a damaged save falls back to the last good copy after a reload', async () => {
  const { page } = await open('');
  await page.evaluate((f) => {
    // A flipped bit in the payload: the header stands, the checksum no longer matches.
    const text = Module.FS.readFile(f, { encoding: 'utf8' });
    Module.FS.writeFile(f, text.replace('"LevelCounter":', '"LevelCounteR":'));
    Module.sudsyPersistSaves();
  }, savesFile);
  await page.waitForFunction(() => Module.savesSettled, null, { timeout: 10_000 });
  const again = await open('');
  await again.page.waitForTimeout(500);
  assert.ok(again.log.some((l) => /damaged.*last good copy|last good copy/.test(l)), again.log.join('\n'));
  // The damaged file is kept aside for a look, not lost.
  const files = await again.page.evaluate((f) => Module.FS.readdir(f.replace(/\/[^/]*$/, '')), savesFile);
  assert.ok(files.some((name) => name !== 'prefs.json' && name.startsWith('prefs.json') && !name.endsWith('.bak')),
    files.join(' '));
});
