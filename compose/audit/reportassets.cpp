#include "compose/audit/reportassets.h"

// Arial at the sizes a result shows (Liberation Sans where Arial is not
// installed), as the widths were measured in.
const std::string_view ReportStyle = R"(
*, *::before, *::after { box-sizing: border-box; }
[hidden] { display: none !important; }
body { font-family: Arial, "Liberation Sans", sans-serif; margin: 24px; color: #202124; background: #fff;
  overflow-wrap: anywhere; }
h1 { font-size: 22px; margin: 0 0 4px; }
h2 { font-size: 16px; margin: 0 0 8px; }
a { color: #1a0dab; }
.overview { color: #5f6368; margin: 0 0 16px; }
.counts { display: flex; flex-wrap: wrap; gap: 8px 40px; margin-bottom: 16px; }
.counts > * { min-width: 0; }
.counts ul { list-style: none; padding: 0; margin: 0; }
.counts li { margin-bottom: 4px; }
.code { font: bold 13px monospace; }
.error .code, .code.error { color: #b3261e; }
.warning .code, .code.warning { color: #9a5b00; }
.notice .code, .code.notice { color: #1a5fb4; }
#filter { display: flex; flex-wrap: wrap; gap: 8px 16px; align-items: center; padding: 10px 0; margin-bottom: 8px;
  border-top: 1px solid #dadce0; position: sticky; top: 0; background: #fff; z-index: 1; }
#filter input, #filter select { max-width: 100%; font: inherit; }
.page { display: grid; grid-template-columns: minmax(0, 620px) minmax(0, 1fr); gap: 8px 32px;
  border-top: 1px solid #dadce0; padding: 18px 0; }
.page > * { min-width: 0; }
.page h2 { grid-column: 1 / -1; font: bold 14px monospace; }
.result { max-width: 600px; margin-bottom: 14px; }
.crumb { font-size: 14px; color: #4d5156; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
.title { font-size: 20px; line-height: 26px; color: #1a0dab; }
.description { font-size: 14px; line-height: 22px; color: #4d5156; }
.card { max-width: 500px; border: 1px solid #dadce0; border-radius: 8px; overflow: hidden; }
.card img { display: block; width: 100%; max-width: 100%; height: auto; aspect-ratio: 1.91 / 1; object-fit: cover; }
.card .noimage { min-height: 72px; background: #e8eaed; color: #5f6368; font-size: 13px; display: flex;
  align-items: center; justify-content: center; text-align: center; padding: 8px 16px; }
.card .text { padding: 10px 12px; }
.card .site { font-size: 12px; color: #5f6368; text-transform: uppercase; }
.card .cardtitle { font-size: 16px; font-weight: bold; overflow: hidden; white-space: nowrap;
  text-overflow: ellipsis; }
.card .carddescription { font-size: 14px; color: #5f6368; overflow: hidden; white-space: nowrap;
  text-overflow: ellipsis; }
.findings { font-size: 14px; margin: 0; padding-left: 20px; }
.findings li { margin-bottom: 8px; }
.missing { color: #b3261e; font-style: italic; }
.clean { border-top: 1px solid #dadce0; padding-top: 12px; }
.clean summary { cursor: pointer; font-weight: bold; }
.clean ul { font: 13px monospace; }
@media (min-width: 701px) { .title { white-space: nowrap; } }
@media (max-width: 700px) {
  body { margin: 12px; }
  .page { grid-template-columns: minmax(0, 1fr); }
}
)";

// No "</" anywhere in it, which would end the script element.
const std::string_view ReportScript = R"(
(function () {
  var pages = Array.prototype.slice.call(document.querySelectorAll('.page'));
  var clean = document.querySelector('.clean');
  var cleanPages = clean ? Array.prototype.slice.call(clean.querySelectorAll('li')) : [];
  var form = document.getElementById('filter');
  var code = document.getElementById('filter-code');
  var search = document.getElementById('filter-path');
  var shown = document.getElementById('filter-shown');
  function codeKnown(wanted) {
    return Array.prototype.some.call(code.options, function (option) { return option.value === wanted; });
  }
  function apply() {
    var wanted = code.value;
    var text = search.value.toLowerCase();
    var count = 0;
    pages.forEach(function (page) {
      var codes = ' ' + page.getAttribute('data-codes') + ' ';
      var match = (!wanted || codes.indexOf(' ' + wanted + ' ') >= 0)
        && page.getAttribute('data-path').toLowerCase().indexOf(text) >= 0;
      page.hidden = !match;
      if (match)
        ++count;
    });
    var cleanCount = 0;
    cleanPages.forEach(function (page) {
      page.hidden = page.getAttribute('data-path').toLowerCase().indexOf(text) < 0;
      if (!page.hidden)
        ++cleanCount;
    });
    if (clean)
      clean.hidden = wanted !== '' || cleanCount === 0;
    shown.textContent = count + ' of ' + pages.length + ' pages with findings shown';
  }
  function fromAddress() {
    var wanted = '';
    try {
      wanted = decodeURIComponent(location.hash.slice(1));
    } catch (error) {
    }
    code.value = codeKnown(wanted) ? wanted : '';
    apply();
  }
  code.addEventListener('change', function () {
    history.replaceState(null, '', code.value ? '#' + code.value : location.pathname + location.search);
    apply();
  });
  search.addEventListener('input', apply);
  window.addEventListener('hashchange', fromAddress);
  form.addEventListener('submit', function (event) { event.preventDefault(); });
  form.hidden = false;
  fromAddress();
})();
)";
