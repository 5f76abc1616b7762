// Browser test of the local application, in Debian's chromium driven by
// playwright-core, with the workbooks of examples/: the page before any input,
// a setup with the files swapped (refused, the earlier inputs kept), the setup
// and what the page then shows of it, module 1 with its report (as many
// warnings as the console printed), module 2 with its reconciliation (the
// parts add up), the size limit checked before sending, and the same with
// scripting off. Light and dark, each state audited by axe-core and kept as a
// screenshot. Settings come from run.sh through the environment.
import { chromium } from 'playwright-core';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

const url = process.env.VALORADOR_URL;
const fixtures = process.env.FIXTURES;
const artifacts = process.env.ARTIFACTS;
const serverLog = process.env.SERVER_LOG;
const bra0 = path.join(fixtures, 'BRA0.xlsx');
const listas = path.join(fixtures, 'Listas.xlsx');
const inventory = path.join(fixtures, 'ORDEMO_inventario_BRAE.xlsx');
const axeSource = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

const SETUP_DONE = 'Insumos cargados correctamente. Ya puede usar los módulos.';
const SAMPLE_NOTICE = 'catálogos de muestra: no sirven para una declaración';
const REPORT_LINK = 'Ver el informe de la última ejecución';
// The example's BRA0 holds assets that entered operation in 2018.
const EXAMPLE_BASE_YEAR = '2018';
const MIB = 1024 * 1024;

function step(text) {
  console.log(`- ${text}`);
}

let shot = 0;
async function screenshot(page, name) {
  shot += 1;
  const file = `${String(shot).padStart(2, '0')}-${name}.png`;
  await page.screenshot({ path: path.join(artifacts, file), fullPage: true });
}

// axe-core over the whole page: no violation of any rule it runs by default.
async function audit(page, what) {
  await page.addScriptTag({ path: axeSource });
  const violations = await page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join('; ')})`);
  });
  assert.deepEqual(violations, [], `axe-core en ${what}`);
}

// The "Advertencia" lines the program has printed so far.
function consoleWarnings() {
  return readFileSync(serverLog, 'utf8').split('\n').filter((line) => line.startsWith('Advertencia'));
}

async function setInputs(page, bra0File, listasFile) {
  await page.setInputFiles('#setup-bra0_file', bra0File);
  await page.setInputFiles('#setup-listas_file', listasFile);
  await page.getByRole('button', { name: 'Guardar insumos requeridos' }).click();
}

async function loadInputs(page) {
  await setInputs(page, bra0, listas);
  const alert = page.locator('.alert-success[role="alert"]');
  await alert.waitFor({ timeout: 60000 });
  assert.equal((await alert.innerText()).split('\n')[0].trim(), SETUP_DONE);
  assert.equal(await alert.locator('.flash-source').innerText(),
    'Paso 1 · Insumos de referencia · archivos "BRA0.xlsx" y "Listas.xlsx"');
  await page.locator('[data-setup-done="true"]').waitFor();
  assert.equal(await page.locator('.flashes .alert-warning').count(), 0, 'the example lacks nothing');
}

// What step 1 shows of the loaded example.
async function checkLoaded(page) {
  assert.equal(await page.locator('.loaded-bra0').innerText(), 'BRA0.xlsx');
  assert.equal(await page.locator('.loaded-listas').innerText(), 'Listas.xlsx');
  assert.equal(await page.locator('.loaded-base-year').innerText(), EXAMPLE_BASE_YEAR);
  assert.match(await page.locator('.loaded-time').innerText(), /^\d\d\/\d\d\/\d{4} \d\d:\d\d:\d\d$/);
  assert.match(await page.locator('.sample-catalogues').innerText(), new RegExp(SAMPLE_NOTICE));
  // The sheets are folded away until asked for.
  const sheets = page.locator('details.loaded-sheets');
  assert.equal(await sheets.count(), 2);
  assert.equal(await sheets.first().evaluate((d) => d.open), false);
  assert.equal(await page.locator('[data-step-ready="true"]').count(), 2);
}

async function refuseSwapped(page) {
  await setInputs(page, listas, bra0);
  const alert = page.locator('.flashes .alert-danger');
  await alert.waitFor({ timeout: 60000 });
  const text = (await alert.innerText()).trim();
  assert.match(text, /^Error al procesar archivos: Los archivos parecen intercambiados: /);
  assert.match(text, /"Listas\.xlsx" cargado como BRA0/);
  assert.match(text, /"BRA0\.xlsx" cargado como Listas/);
  assert.equal(await alert.locator('.flash-source').innerText(),
    'Paso 1 · Insumos de referencia · archivos "Listas.xlsx" y "BRA0.xlsx"');
}

function parseColour(text) {
  const [r, g, b] = text.match(/[\d.]+/g).map(Number);
  return [r, g, b];
}

function luminance([r, g, b]) {
  const channel = (c) => {
    const s = c / 255;
    return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

function contrast(a, b) {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

// The file button's label stays readable when the pointer is over it.
async function checkFileButtonOnHover(page) {
  await page.hover('#setup-bra0_file');
  // Bootstrap eases the button's colours in over 0.15 s.
  await page.waitForTimeout(500);
  const colours = await page.evaluate(() => {
    const style = getComputedStyle(document.querySelector('#setup-bra0_file'), '::file-selector-button');
    return { color: style.color, background: style.backgroundColor };
  });
  const ratio = contrast(parseColour(colours.color), parseColour(colours.background));
  assert.ok(ratio >= 4.5, `contraste del botón de archivo al pasar el puntero: ${ratio.toFixed(2)} (${JSON.stringify(colours)})`);
  await page.mouse.move(0, 0);
}

// Module 1 with scripting: the download, then the report under the form, with
// as many warnings as the console printed during the run.
async function runModule1(page) {
  const before = consoleWarnings().length;
  await page.setInputFiles('#module1-brae_file', inventory);
  const [download] = await Promise.all([
    page.waitForEvent('download', { timeout: 120000 }),
    page.getByRole('button', { name: 'Calcular valoración' }).click(),
  ]);
  assert.equal(download.suggestedFilename(), 'ORDEMO_BRAE_activos_valorados.xlsx');
  const saved = path.join(artifacts, download.suggestedFilename());
  await download.saveAs(saved);
  // The button comes back: the download does not leave the page.
  await page.waitForFunction(() => !document.querySelector('#form-module1 button[type="submit"]').disabled);
  return { saved, warnings: consoleWarnings().length - before };
}

async function checkModule1Report(page, printed) {
  const report = page.locator('#informe-modulo1 .run-report-body');
  await report.waitFor({ timeout: 60000 });
  assert.ok(printed > 0, 'the example prints warnings');
  assert.equal(Number(await report.locator('.report-warning-count').innerText()), printed);
  assert.equal(await report.locator('.report-warnings li').count(), printed);
  assert.ok((await report.locator('.report-sheet-totals tbody tr').count()) > 0);
}

// Module 2 on module 1's download: the reconciliation's parts add up, to the
// cent, to what the summary left out of each type.
async function runModule2(page, valued) {
  await page.setInputFiles('#module2-brae_rev_file', valued);
  const [download] = await Promise.all([
    page.waitForEvent('download', { timeout: 120000 }),
    page.getByRole('button', { name: 'Generar resumen' }).click(),
  ]);
  assert.equal(download.suggestedFilename(), 'ORDEMO_resumen_valoraciones.xlsx');
}

async function checkModule2Report(page) {
  const report = page.locator('#informe-modulo2 .run-report-body');
  await report.waitFor({ timeout: 60000 });
  const types = await report.locator('tbody.reconciliation-type').evaluateAll((bodies) =>
    bodies.map((body) => {
      const value = (selector) => Number(body.querySelector(selector).dataset.value);
      return {
        type: body.dataset.type,
        valued: value('.reconciliation-valued'),
        summarized: value('.reconciliation-summarized'),
        leftOut: value('.reconciliation-left-out'),
        highlighted: body.querySelector('.table-warning') !== null,
        parts: [...body.querySelectorAll('.reconciliation-part td[data-value]')].map((td) => Number(td.dataset.value)),
      };
    }),
  );
  assert.deepEqual(types.map((t) => t.type), ['INVA', 'INVTR', 'BRAFO']);
  for (const t of types) {
    const parts = t.parts.reduce((sum, v) => sum + v, 0);
    assert.ok(Math.abs(t.valued - t.summarized - t.leftOut) < 0.005, JSON.stringify(t));
    assert.ok(Math.abs(parts - t.leftOut) < 0.005, `las partes de ${t.type} suman ${parts}: ${JSON.stringify(t)}`);
    assert.equal(t.highlighted, Math.abs(t.leftOut) >= 0.005, JSON.stringify(t));
  }
  assert.ok(types.some((t) => t.highlighted), 'the example leaves some value out of the summary');
  assert.equal(await report.locator('.report-charts svg').count(), 12);
}

// The inputs are the program's, not the browser's: only the first walk sees the
// page before any setup.
async function walk(browser, scheme, first) {
  const context = await browser.newContext({ acceptDownloads: true, locale: 'es-ES', colorScheme: scheme });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));

  await page.goto(url);
  assert.equal(await page.title(), 'Valorador BRAE');
  assert.equal(await page.locator('h1').count(), 1);
  for (const label of [
    'Cargue el archivo Excel con el BRA0 del OR',
    'Cargue el archivo Excel del inventario BRAE ajustado',
    'Cargue el archivo Excel del inventario BRAE ajustado y revisado',
  ]) {
    assert.equal(await page.getByLabel(label, { exact: true }).count(), 1, label);
  }
  assert.match(await page.locator('.sample-catalogues').innerText(), new RegExp(SAMPLE_NOTICE));
  await checkFileButtonOnHover(page);
  if (first) {
    step(`${scheme}: the page opens with the three steps, 2 and 3 waiting for the inputs`);
    await page.locator('[data-setup-done="false"]').waitFor();
    assert.equal(await page.locator('[data-step-ready="false"]').count(), 2);
    await audit(page, `${scheme}, inicio`);
    await screenshot(page, `${scheme}-inicio`);

    step(`${scheme}: a module post before the setup is told to load the inputs first`);
    await page.setInputFiles('#module2-brae_rev_file', inventory);
    await page.getByRole('button', { name: 'Generar resumen' }).click();
    await page.locator('.alert-warning[role="alert"]').waitFor();
  } else {
    step(`${scheme}: another browser finds the inputs loaded`);
    await checkLoaded(page);
    await audit(page, `${scheme}, inicio`);
    await screenshot(page, `${scheme}-inicio`);
  }

  step(`${scheme}: the setup loads the example and the page shows what is loaded`);
  await loadInputs(page);
  await checkLoaded(page);
  await audit(page, `${scheme}, insumos cargados`);
  await screenshot(page, `${scheme}-insumos-cargados`);

  step(`${scheme}: the two files swapped are refused and the example stays loaded`);
  await refuseSwapped(page);
  await page.locator('[data-setup-done="true"]').waitFor();
  await checkLoaded(page);
  await audit(page, `${scheme}, archivos intercambiados`);
  await screenshot(page, `${scheme}-intercambiados`);

  step(`${scheme}: module 1 gives its download and its report`);
  const module1 = await runModule1(page);
  await checkModule1Report(page, module1.warnings);
  await audit(page, `${scheme}, informe del módulo 1`);
  await screenshot(page, `${scheme}-modulo1`);

  step(`${scheme}: module 2 on that download gives its reconciliation`);
  await runModule2(page, module1.saved);
  await checkModule2Report(page);
  await audit(page, `${scheme}, informe del módulo 2`);
  await screenshot(page, `${scheme}-modulo2`);

  step(`${scheme}: more than 150 MB is refused before sending`);
  await page.evaluate((bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], 'enorme.xlsx'));
    document.querySelector('#module2-brae_rev_file').files = transfer.files;
  }, 151 * MIB);
  await page.getByRole('button', { name: 'Generar resumen' }).click();
  const sizeError = page.locator('#form-module2 .size-error');
  await sizeError.waitFor({ state: 'visible' });
  assert.equal(await sizeError.innerText(), 'Los archivos seleccionados suman 151,0 MB; el límite es 150 MB por envío.');

  assert.deepEqual(errors, [], 'errores de script en la página');
  await context.close();
  return module1;
}

// Without scripting the forms post as plain forms; the report is one link away.
async function walkWithoutScripting(browser, expectedWarnings) {
  const context = await browser.newContext({ acceptDownloads: true, locale: 'es-ES', javaScriptEnabled: false });
  const page = await context.newPage();
  await page.goto(url);
  step('no scripting: the swapped files are refused, then the example loads again');
  await refuseSwapped(page);
  await checkLoaded(page);
  await loadInputs(page);
  await checkLoaded(page);
  await screenshot(page, 'sin-script-insumos-cargados');

  step('no scripting: module 1 downloads and its report opens from the link');
  await page.setInputFiles('#module1-brae_file', inventory);
  const [download] = await Promise.all([
    page.waitForEvent('download', { timeout: 120000 }),
    page.getByRole('button', { name: 'Calcular valoración' }).click(),
  ]);
  assert.equal(download.suggestedFilename(), 'ORDEMO_BRAE_activos_valorados.xlsx');
  await page.getByRole('link', { name: REPORT_LINK }).first().click();
  await page.locator('h1', { hasText: 'Informe del módulo 1' }).waitFor();
  assert.equal(Number(await page.locator('.report-warning-count').innerText()), expectedWarnings);
  await screenshot(page, 'sin-script-informe-modulo1');
  await context.close();
}

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM,
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
});
let failed = false;
try {
  const light = await walk(browser, 'light', true);
  await walk(browser, 'dark', false);
  await walkWithoutScripting(browser, light.warnings);
} catch (error) {
  failed = true;
  console.error(error);
} finally {
  await browser.close();
}
if (failed) {
  console.error('La prueba en el navegador ha fallado.');
  process.exit(1);
}
console.log('La prueba en el navegador ha pasado.');
