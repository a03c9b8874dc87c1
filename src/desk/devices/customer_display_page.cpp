// The customer display's page. Every text that comes from data is set with
// textContent, so a medicine named like markup shows as those characters.
// The script and the style are inline and allowed by their hashes alone.

#include "desk/devices/customer_display.h"

#include <QCryptographicHash>

namespace tillora {

namespace {

// The policy allows this text by its hash, so every byte counts, the leading line break included.
// The class names are the ones the script passes to el() and box(): rename them in both places.
const char* const kStyle = R"CSS(
*{box-sizing:border-box;margin:0;padding:0}
body{background:#0B1F36;color:#fff;font-family:"Segoe UI",Arial,sans-serif;min-height:100vh;display:flex;flex-direction:column}
header{background:#0B5CAB;display:flex;justify-content:space-between;align-items:center;padding:10px 24px;font-size:30px;font-weight:600}
main{flex:1;display:flex;gap:20px;padding:20px}
.items{flex:3;background:#12304F;border-radius:12px;padding:16px;overflow:auto}
.row{display:flex;justify-content:space-between;font-size:24px;padding:6px 0;border-bottom:1px solid #1d4470}
.qty{color:#9fb6cf;margin-left:8px}
.side{flex:2;display:flex;flex-direction:column;gap:16px}
.box{background:#12304F;border-radius:12px;padding:16px}
.label{color:#9fb6cf;font-size:20px}
.big{color:#12B5A6;font-size:64px;font-weight:700}
.mid{color:#fff;font-size:32px;font-weight:600}
.amber{color:#FFB020}
.centre{flex:1;display:flex;flex-direction:column;align-items:center;justify-content:center;text-align:center;gap:16px}
.hello{font-size:64px;font-weight:700;color:#12B5A6}
.sub{font-size:30px;color:#9fb6cf}
.strong{font-weight:700}
)CSS";

// poll() runs at once and then every 700 ms: it fetches the state, sets the name and has draw()
// rebuild the main area from nothing. A failed fetch or unreadable JSON is swallowed, so the last
// picture stays, while tick() still runs after it and moves the clock on. Any status other than
// "sale" or "done" gives the welcome screen. num() turns a missing or non-numeric amount into 0,
// so ksh() shows 1234.5 as "KSh 1,234.50" and a missing total as "KSh 0.00", and the saving, paid
// and change boxes appear only for amounts above 0.
const char* const kScript = R"JS(
(function(){
var nameEl=document.getElementById('name'),clockEl=document.getElementById('clock'),mainEl=document.getElementById('main');
var money=new Intl.NumberFormat('en-KE',{minimumFractionDigits:2,maximumFractionDigits:2});
function num(v){var n=Number(v);return isFinite(n)?n:0;}
function ksh(v){return 'KSh '+money.format(num(v));}
function el(tag,cls,text){var e=document.createElement(tag);if(cls)e.className=cls;if(text!==undefined)e.textContent=String(text);return e;}
function box(label,value,cls){var b=el('div','box');b.appendChild(el('div','label',label));b.appendChild(el('div',cls,value));return b;}
function draw(s){
  while(mainEl.firstChild)mainEl.removeChild(mainEl.firstChild);
  var status=s&&s.status;
  if(status==='sale'){
    var list=el('div','items');
    var items=Array.isArray(s.items)?s.items:[];
    items.forEach(function(it){
      it=it||{};var row=el('div','row');var left=el('span');
      left.appendChild(el('span','',it.name==null?'':it.name));
      left.appendChild(el('span','qty','x '+(it.qty==null?'':it.qty)));
      row.appendChild(left);row.appendChild(el('span','',ksh(it.total)));list.appendChild(row);
    });
    var side=el('div','side');
    side.appendChild(box('Total to pay',ksh(s.total),'big'));
    if(num(s.discount)>0)side.appendChild(box('You save',ksh(s.discount),'mid'));
    if(num(s.tendered)>0)side.appendChild(box('Paid',ksh(s.tendered),'mid'));
    if(num(s.change)>0)side.appendChild(box('Change',ksh(s.change),'big amber'));
    mainEl.appendChild(list);mainEl.appendChild(side);
  }else if(status==='done'){
    var c=el('div','centre');c.appendChild(el('div','hello','Asante! Thank you'));
    var line=el('div','sub','Total '+ksh(s.total));
    if(num(s.change)>0){line.appendChild(document.createTextNode(' \u00b7 Change '));line.appendChild(el('span','amber strong',ksh(s.change)));}
    c.appendChild(line);c.appendChild(el('div','sub','Get well soon'));mainEl.appendChild(c);
  }else{
    var w=el('div','centre');w.appendChild(el('div','hello','Karibu'));
    var p=s&&s.pharmacy?String(s.pharmacy):'';
    w.appendChild(el('div','sub','Welcome to '+(p||'our pharmacy')));mainEl.appendChild(w);
  }
}
function tick(){
  var now=new Date();
  clockEl.textContent=now.toLocaleTimeString('en-KE',{hour:'2-digit',minute:'2-digit'});
}
function poll(){
  fetch('/state',{cache:'no-store'}).then(function(r){return r.json();}).then(function(s){
    nameEl.textContent=(s&&s.pharmacy)?String(s.pharmacy):'Tillora';draw(s);
  }).catch(function(){}).then(tick);
}
poll();setInterval(poll,700);
})();
)JS";

// Gives a policy source in the single quotes the syntax requires, around the base64 of the digest.
// The length is taken up to the first null byte, so the text must not contain one.
QByteArray hashOf(const char* text) {
    return "'sha256-" + QCryptographicHash::hash(QByteArray(text), QCryptographicHash::Sha256).toBase64() + "'";
}

} // namespace

// The style and script go between their tags with nothing added: a single extra blank would change
// the hash the browser computes, and it would block them. The script comes after the elements
// because it looks up "name", "clock" and "main" as soon as it runs. "Tillora" stands in the
// header until the first poll succeeds.
QByteArray customerDisplayPage() {
    return QByteArray("<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
                      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                      "<title>Customer display</title><style>") +
           kStyle +
           "</style></head><body><header><span id=\"name\">Tillora</span><span id=\"clock\"></span></header>"
           "<main id=\"main\"></main><script>" +
           kScript + "</script></body></html>";
}

QByteArray customerDisplayPolicy() {
    // Built on the first call and kept, since both hashed texts are constants. With everything
    // denied by default, connect-src 'self' is what lets the script fetch "/state".
    static const QByteArray policy = "default-src 'none'; script-src " + hashOf(kScript) + "; style-src " +
                                     hashOf(kStyle) + "; connect-src 'self'; img-src 'none'; base-uri 'none'; "
                                     "form-action 'none'; frame-ancestors 'none'";
    return policy;
}

} // namespace tillora
