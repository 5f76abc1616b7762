// Valorador BRAE: sending the page's forms with a progress bar.
//
// Without scripting the forms post as plain HTML forms and everything works the
// same. With scripting, a form is sent by XMLHttpRequest so that the upload's
// progress can be shown: the button is disabled with a spinner while the post
// is under way; a download is saved through a Blob link and the form is given
// back, and the run's report is fetched and shown under the form; any other
// answer (the page with its messages, an error page) replaces the document, as
// a plain post would.
(function () {
  'use strict';

  var REQUEST_OVERHEAD_BYTES = 64 * 1024;
  var MIB = 1024 * 1024;

  function setBusy(form, busy) {
    var button = form.querySelector('button[type="submit"]');
    var spinner = form.querySelector('.spinner-border');
    if (button) {
      button.disabled = busy;
      button.setAttribute('aria-busy', busy ? 'true' : 'false');
    }
    if (spinner) spinner.classList.toggle('d-none', !busy);
  }

  function setProgress(form, fraction) {
    var progress = form.querySelector('.upload-progress');
    if (!progress) return;
    var percent = Math.round(fraction * 100);
    progress.classList.remove('d-none');
    progress.setAttribute('aria-valuenow', String(percent));
    progress.firstElementChild.style.width = percent + '%';
  }

  function hideProgress(form) {
    var progress = form.querySelector('.upload-progress');
    if (progress) progress.classList.add('d-none');
  }

  function setStatus(form, text) {
    var status = form.querySelector('.upload-status');
    if (status) status.textContent = text;
  }

  function showSizeError(form, text) {
    var box = form.querySelector('.size-error');
    if (!box) return;
    box.textContent = text;
    box.classList.toggle('d-none', !text);
  }

  function selectedBytes(form) {
    var total = 0;
    form.querySelectorAll('input[type="file"]').forEach(function (input) {
      for (var i = 0; i < input.files.length; i++) total += input.files[i].size;
    });
    return total;
  }

  // The download name from Content-Disposition: filename* (UTF-8) first.
  function downloadName(disposition) {
    var extended = /filename\*\s*=\s*UTF-8''([^;]+)/i.exec(disposition);
    if (extended) {
      try {
        return decodeURIComponent(extended[1]);
      } catch (e) { /* fall back to the quoted name */ }
    }
    var quoted = /filename\s*=\s*"([^"]*)"/i.exec(disposition);
    return quoted ? quoted[1] : 'descarga.xlsx';
  }

  function saveBlob(blob, name) {
    var url = URL.createObjectURL(blob);
    var link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.style.display = 'none';
    document.body.appendChild(link);
    link.click();
    document.body.removeChild(link);
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  }

  function showDocument(html) {
    document.open();
    document.write(html);
    document.close();
    if (window.history && history.replaceState) history.replaceState(null, '', '/');
  }

  // After a module's download, its report goes under the module's form.
  function showReport(form) {
    var section = form.closest('section');
    var box = section && section.querySelector('.run-report');
    if (!box || !window.fetch) return;
    box.textContent = 'Cargando el informe de la ejecución…';
    fetch('/informe/ver?fragmento=1', { credentials: 'same-origin', cache: 'no-store' })
      .then(function (response) {
        if (!response.ok) throw new Error(String(response.status));
        return response.text();
      })
      .then(function (html) {
        box.innerHTML = html;
      })
      .catch(function () {
        box.innerHTML = '';
        var link = document.createElement('a');
        link.href = '/informe/ver';
        link.textContent = 'Ver el informe de la última ejecución';
        box.appendChild(link);
      });
  }

  // Sizes as a Spanish reader writes them: "151,0 MB".
  function megabytes(bytes, decimals) {
    return (bytes / MIB).toFixed(decimals).replace('.', ',') + ' MB';
  }

  function send(form, submitter) {
    var data = new FormData(form);
    var button = submitter || form.querySelector('button[type="submit"]');
    if (button && button.name) data.append(button.name, button.value);

    var xhr = new XMLHttpRequest();
    xhr.open('POST', form.getAttribute('action') || '/');
    xhr.responseType = 'blob';
    xhr.upload.addEventListener('progress', function (event) {
      if (!event.lengthComputable) return;
      setProgress(form, event.loaded / event.total);
      if (event.loaded >= event.total) setStatus(form, 'Archivo enviado; procesando…');
    });
    xhr.addEventListener('load', function () {
      var disposition = xhr.getResponseHeader('Content-Disposition') || '';
      if (xhr.status === 200 && /^\s*attachment/i.test(disposition)) {
        var name = downloadName(disposition);
        saveBlob(xhr.response, name);
        setBusy(form, false);
        hideProgress(form);
        setStatus(form, 'Descarga lista: ' + name);
        showReport(form);
        return;
      }
      xhr.response.text().then(showDocument);
    });
    xhr.addEventListener('error', function () {
      setBusy(form, false);
      hideProgress(form);
      setStatus(form, '');
      showSizeError(form, 'No se pudo contactar con el programa. Compruebe que sigue abierto en la consola y vuelva a cargar la página.');
    });

    setBusy(form, true);
    setProgress(form, 0);
    setStatus(form, 'Enviando…');
    xhr.send(data);
  }

  document.querySelectorAll('form.upload-form').forEach(function (form) {
    form.addEventListener('submit', function (event) {
      // The limit comes from the server with the page; the server checks it again.
      var limit = Number(form.getAttribute('data-max-bytes'));
      var bytes = selectedBytes(form);
      if (limit > 0 && bytes + REQUEST_OVERHEAD_BYTES > limit) {
        event.preventDefault();
        showSizeError(form, 'Los archivos seleccionados suman ' + megabytes(bytes, 1) +
          '; el límite es ' + megabytes(Math.floor(limit / MIB) * MIB, 0) + ' por envío.');
        return;
      }
      showSizeError(form, '');
      if (!window.FormData || !window.Blob || !window.URL || !URL.createObjectURL) return;
      event.preventDefault();
      send(form, event.submitter);
    });
  });

  // A page brought back from the history cache must not keep a busy button.
  window.addEventListener('pageshow', function () {
    document.querySelectorAll('form.upload-form').forEach(function (form) {
      setBusy(form, false);
    });
  });
})();
