// mutool run finish_mark.js IN OUT text|picture [JPEG]: the finishing bench's watermark on every page of IN
// (one font or picture object, one opacity state, one content stream shared by all pages, the
// pages' own content kept between q and Q), saved as OUT with AES-128.
var doc = new PDFDocument(scriptArgs[0]);
var kind = scriptArgs[2];
var state = doc.addObject({Type: "ExtGState", ca: 0.3, CA: 0.3});
var font = null, image = null, draw;
if (kind == "text") {
  font = doc.addSimpleFont(new Font("Helvetica"), "Latin");
  draw = "q /WmGS gs 0.7071 0.7071 -0.7071 0.7071 72 648 cm BT /WmF 18 Tf 0 0 Td (CONFIDENTIAL) Tj ET Q\n";
} else {
  image = doc.addImage(new Image(scriptArgs[3]));
  draw = "q /WmGS gs 72 0 0 72 72 576 cm /WmIm Do Q\n";
}
var content = doc.addStream(draw, {});
var n = doc.countPages();
for (var i = 0; i < n; ++i) {
  var page = doc.findPage(i);
  var res = page.get("Resources");
  if (!res || res.isNull()) { res = doc.newDictionary(); page.put("Resources", res); }
  var gs = res.get("ExtGState");
  if (!gs || gs.isNull()) { gs = doc.newDictionary(); res.put("ExtGState", gs); }
  gs.put("WmGS", state);
  if (font) {
    var fonts = res.get("Font");
    if (!fonts || fonts.isNull()) { fonts = doc.newDictionary(); res.put("Font", fonts); }
    fonts.put("WmF", font);
  } else {
    var xobjects = res.get("XObject");
    if (!xobjects || xobjects.isNull()) { xobjects = doc.newDictionary(); res.put("XObject", xobjects); }
    xobjects.put("WmIm", image);
  }
  var old = page.get("Contents");
  var list = doc.newArray();
  var head = doc.addStream("q\n", {});
  list.push(head);
  if (old.isArray()) { for (var k = 0; k < old.length; ++k) list.push(old.get(k)); } else list.push(old);
  list.push(doc.addStream("Q\n", {}));
  list.push(content);
  page.put("Contents", list);
}
doc.save(scriptArgs[1], "encrypt=aes-128,user-password=u,owner-password=o,compress");
