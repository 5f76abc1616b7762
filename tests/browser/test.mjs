// Browser test of the local application, in Debian's chromium driven by
// playwright-core: open the page, load a BRA0 and a Listas workbook, see the
// success message, post a module form and see its outcome, check the size
// limit before sending and the plain form post with scripting off, and keep a
// screenshot. Settings come from run.sh through the environment.
import { chromium } from 'playwright-core';
import assert from 'node:assert/strict';
import path from 'node:path';

const url = process.env.VALORADOR_URL;
const fixtures = process.env.FIXTURES;
const artifacts = process.env.ARTIFACTS;
const expectDownload = process.env.EXPECT_DOWNLOAD === '1';
const bra0 = path.join(fixtures, process.env.BRA0_FILE);
const listas = path.join(fixtures, process.env.LISTAS_FILE);
const inventory = path.join(fixtures, process.env.INVENTORY_FILE);

const SETUP_DONE = 'Insumos cargados correctamente. Ya puede usar los módulos.';
const MIB = 1024 * 1024;

function step(text) {
  console.log(`- ${text}`);
}

async function loadInputs(page) {
  await page.setInputFiles('#setup-bra0_file', bra0);
  await page.setInputFiles('#setup-listas_file', listas);
  await page.getByRole('button', { name: 'Guardar insumos requeridos' }).click();
  const alert = page.locator('.alert-success[role="alert"]');
  await alert.waitFor({ timeout: 60000 });
  assert.equal((await alert.innerText()).trim(), SETUP_DONE);
  await page.locator('[data-setup-done="true"]').waitFor();
}

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM,
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
});
let failed = false;
try {
  const context = await browser.newContext({ acceptDownloads: true, locale: 'es-ES' });
  const page = await context.newPage();
  page.on('pageerror', (error) => {
    failed = true;
    console.error(`Error de script en la página: ${error.message}`);
  });

  step('the page opens with the three forms and no inputs loaded');
  await page.goto(url);
  assert.equal(await page.title(), 'Valorador BRAE');
  await page.locator('[data-setup-done="false"]').waitFor();
  for (const label of [
    'Cargue el archivo Excel con el BRA0 del OR',
    'Cargue el archivo Excel del inventario BRAE ajustado',
    'Cargue el archivo Excel del inventario BRAE ajustado y revisado',
  ]) {
    assert.equal(await page.getByLabel(label, { exact: true }).count(), 1, label);
  }

  step('a module post before the setup is told to load the inputs first');
  await page.setInputFiles('#module2-brae_rev_file', inventory);
  await page.getByRole('button', { name: 'Generar resumen' }).click();
  await page.locator('.alert-warning[role="alert"]').waitFor();

  step('the setup loads the BRA0 and Listas workbooks');
  await loadInputs(page);

  step('the module-1 form gives its outcome');
  await page.setInputFiles('#module1-brae_file', inventory);
  const valueButton = page.getByRole('button', { name: 'Calcular valoración' });
  if (expectDownload) {
    const [download] = await Promise.all([
      page.waitForEvent('download', { timeout: 120000 }),
      valueButton.click(),
    ]);
    assert.match(download.suggestedFilename(), /_BRAE_activos_valorados\.xlsx$/);
    await download.saveAs(path.join(artifacts, download.suggestedFilename()));
    // The download does not leave the page: the button comes back.
    await page.waitForFunction(
      () => !document.querySelector('#form-module1 button[type="submit"]').disabled,
    );
  } else {
    await valueButton.click();
    const alert = page.locator('.alert-danger[role="alert"]');
    await alert.waitFor({ timeout: 120000 });
    assert.match((await alert.innerText()).trim(), /^Error al generar el archivo: .+/);
  }

  step('more than 150 MiB is refused before sending');
  await page.evaluate((bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], 'enorme.xlsx'));
    document.querySelector('#module2-brae_rev_file').files = transfer.files;
  }, 151 * MIB);
  await page.getByRole('button', { name: 'Generar resumen' }).click();
  const sizeError = page.locator('#form-module2 .size-error');
  await sizeError.waitFor({ state: 'visible' });
  assert.match(await sizeError.innerText(), /150 MiB/);

  await page.screenshot({ path: path.join(artifacts, 'valorador.png'), fullPage: true });

  step('with scripting off the plain form post works');
  const plain = await browser.newContext({ javaScriptEnabled: false });
  const plainPage = await plain.newPage();
  await plainPage.goto(url);
  await loadInputs(plainPage);
  await plain.close();
  await context.close();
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
