/*
 * Reads and writes profiles with pugixml, both driven by one table of keys built in ProfileKeys.
 * Each key names its section and element, and carries a writer, which turns SettingsValues into
 * the element's text, and a reader, which turns that text, or its absence, into fields of
 * ProfileUpdates. ReadProfile and WriteProfile both load the file through LoadProfileDocument and
 * then walk the table in order, finding each section case-insensitively anywhere below the root
 * and each value among that section's children. ApplyProfileUpdates copies the present updates
 * onto SettingsValues, and WriteProfile lays the tree out with CR LF line ends and hands the bytes
 * to a staged output.
 */
#include "app/core/ProfileFile.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <pugixml.hpp>
#include <sstream>
#include <system_error>
#include <vector>

#include "app/core/OffsetUnits.h"
#include "app/core/ProfileValueText.h"
#include "engine/base/EngineExceptions.h"
#include "engine/base/NumberRounding.h"
#include "engine/base/WideText.h"
#include "engine/io/TZentaPDFStagedOutput.h"

namespace folivane {
namespace {

// A profile is a few kilobytes; anything far beyond that, or nested beyond this, is not one.
constexpr std::uintmax_t kMaxProfileBytes = 4u << 20;
constexpr int kMaxProfileDepth = 64;

// Sections are told apart by comparing these pointers, not their text, so every key must name its
// section through one of these constants; the keys of one section sit together so that each
// section is looked up once.
constexpr const char* kRootName = "profile";
constexpr const char* kDocInfo = "DocInfo";
constexpr const char* kWatermarks = "Watermarks";
constexpr const char* kSecurity = "Security";

using ValueText = std::optional<std::string>;  // absent when the element is missing

// One row of the table: write always yields the element's text, and read gets that text, or
// nothing when the element is missing, and sets the ProfileUpdates fields it owns, possibly to
// absent.
struct ProfileKey {
  const char* section;
  const char* name;
  std::function<std::string(const SettingsValues&)> write;
  std::function<void(const ValueText&, ProfileUpdates&)> read;
};

// Ignores the case of ASCII letters only, so "docinfo" matches "DocInfo". The loop stops at the
// first differing character or when both end together, so a name that is a prefix of the other
// differs at its terminator.
bool SameName(const char* A, const char* B) {
  for (;; ++A, ++B) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(*A) != lower(*B)) return false;
    if (*A == '\0') return true;
  }
}

// The integer in Text when it parses and lies in [Min, Max], both ends included, else absent:
// FileExistMode "3" checked against 0..2 is absent, so the control keeps its value.
std::optional<int> IntIn(const ValueText& Text, int Min, int Max) {
  if (!Text) return std::nullopt;
  const auto value = ReadProfileInt(*Text);
  if (!value || *value < Min || *value > Max) return std::nullopt;
  return value;
}

// A float value a whole-number spin edit holds: rounded, in range; else absent.
std::optional<int> WholeIn(const ValueText& Text, int Min, int Max) {
  if (!Text) return std::nullopt;
  const auto value = ReadProfileFloat(*Text);
  if (!value) return std::nullopt;
  // The value is rounded before the range check, so a fractional value is judged by the whole
  // number it becomes.
  const int64_t rounded = zenta::RoundHalfEven(*value);
  if (rounded < Min || rounded > Max) return std::nullopt;
  return static_cast<int>(rounded);
}

// A missing element and a text that is not a boolean both read as false, so these keys set their
// field whenever their section exists.
bool BoolOrFalse(const ValueText& Text) { return Text ? ReadProfileBool(*Text).value_or(false) : false; }

// An empty element counts as missing here, unlike Text below, which turns both into an empty
// string that does overwrite the setting.
std::optional<std::string> NonEmpty(const ValueText& Text) {
  if (!Text || Text->empty()) return std::nullopt;
  return Text;
}

std::string Text(const ValueText& Value) { return Value.value_or(std::string()); }

// Every key, in the order the file holds them and they are applied.
const std::vector<ProfileKey>& ProfileKeys() {
  using S = SettingsValues;
  using U = ProfileUpdates;
  // Built once, on the first call. Some rows are asymmetric: SavePath is written but its reader
  // does nothing, WatermarksMode is written as 1 only for a picture without text, and
  // EncryptAlogrithm is written as 0 for any algorithm but 1 or 2. Opacity, rotation and the
  // offsets fall back to 100, 0 and 0 instead of staying absent.
  static const std::vector<ProfileKey> keys = {
      {kDocInfo, "SavePath", [](const S& v) { return v.savePath; }, [](const ValueText&, U&) {}},
      {kDocInfo, "FileExistMode", [](const S& v) { return ProfileIntText(v.sameNameMode); },
       [](const ValueText& t, U& u) { u.sameNameMode = IntIn(t, 0, 2); }},
      {kDocInfo, "CanOpenFolder", [](const S& v) { return ProfileBoolText(v.openFolderWhenDone); },
       [](const ValueText& t, U& u) { u.openFolderWhenDone = BoolOrFalse(t); }},
      {kDocInfo, "CanAddInfoToDoc", [](const S& v) { return ProfileBoolText(v.addInfo); },
       [](const ValueText& t, U& u) { u.addInfo = BoolOrFalse(t); }},
      {kDocInfo, "DocTitle", [](const S& v) { return v.title; },
       [](const ValueText& t, U& u) { u.title = NonEmpty(t); }},
      {kDocInfo, "DocSubject", [](const S& v) { return v.subject; },
       [](const ValueText& t, U& u) { u.subject = NonEmpty(t); }},
      {kDocInfo, "DocAuthor", [](const S& v) { return v.author; },
       [](const ValueText& t, U& u) { u.author = NonEmpty(t); }},
      {kDocInfo, "DocKeyword", [](const S& v) { return v.keywords; },
       [](const ValueText& t, U& u) { u.keywords = NonEmpty(t); }},
      {kWatermarks, "AddWatermarks", [](const S& v) { return ProfileBoolText(v.addWatermark); },
       [](const ValueText& t, U& u) { u.addWatermark = BoolOrFalse(t); }},
      {kWatermarks, "WatermarksMode",
       [](const S& v) { return ProfileIntText(v.imageWatermark && !v.textWatermark ? 1 : 0); },
       [](const ValueText& t, U& u) { u.watermarkMode = IntIn(t, 0, 1); }},
      {kWatermarks, "WatermarksText", [](const S& v) { return v.watermarkText; },
       [](const ValueText& t, U& u) { u.watermarkText = Text(t); }},
      {kWatermarks, "TextFontname", [](const S& v) { return v.font.name; },
       [](const ValueText& t, U& u) { u.fontName = NonEmpty(t); }},
      {kWatermarks, "TextFontcolor", [](const S& v) { return ProfileIntText(v.font.color); },
       [](const ValueText& t, U& u) { u.fontColor = t ? ReadProfileColor(*t) : std::nullopt; }},
      {kWatermarks, "TextFontsize", [](const S& v) { return ProfileIntText(v.font.size); },
       [](const ValueText& t, U& u) { u.fontSize = IntIn(t, kFontSizeMin, kFontSizeMax); }},
      {kWatermarks, "TextFontcharset", [](const S& v) { return ProfileIntText(v.font.charset); },
       [](const ValueText& t, U& u) { u.fontCharset = IntIn(t, 0, 255); }},
      {kWatermarks, "TextFontstyle", [](const S& v) { return ProfileIntText(v.font.style); },
       [](const ValueText& t, U& u) { u.fontStyle = IntIn(t, 0, 15); }},
      {kWatermarks, "ImageWatermarksPath", [](const S& v) { return v.imagePath; },
       [](const ValueText& t, U& u) { u.imagePath = Text(t); }},
      {kWatermarks, "WatermarkOpacity", [](const S& v) { return ProfileFloatText(v.opacity); },
       [](const ValueText& t, U& u) { u.opacity = WholeIn(t, kOpacityMin, kOpacityMax).value_or(100); }},
      {kWatermarks, "WatermarksRotation", [](const S& v) { return ProfileFloatText(v.rotation); },
       [](const ValueText& t, U& u) { u.rotation = WholeIn(t, kRotationMin, kRotationMax).value_or(0); }},
      {kWatermarks, "WatermarksOffsetUnits", [](const S& v) { return ProfileIntText(v.offsetUnits); },
       [](const ValueText& t, U& u) { u.offsetUnits = IntIn(t, 0, 2); }},
      {kWatermarks, "WatermarksOffsetLeft", [](const S& v) { return ProfileFloatText(v.offsetLeft); },
       [](const ValueText& t, U& u) { u.offsetLeft = t ? ReadProfileFloat(*t).value_or(0) : 0; }},
      {kWatermarks, "WatermarksOffsetTop", [](const S& v) { return ProfileFloatText(v.offsetTop); },
       [](const ValueText& t, U& u) { u.offsetTop = t ? ReadProfileFloat(*t).value_or(0) : 0; }},
      {kSecurity, "EnabledPassword", [](const S& v) { return ProfileBoolText(v.enabledPassword); },
       [](const ValueText& t, U& u) { u.enabledPassword = BoolOrFalse(t); }},
      {kSecurity, "RequirePassword", [](const S& v) { return ProfileBoolText(v.requireOpenPassword); },
       [](const ValueText& t, U& u) { u.requireOpenPassword = BoolOrFalse(t); }},
      {kSecurity, "OpenPassword", [](const S& v) { return v.openPassword; },
       [](const ValueText& t, U& u) { u.openPassword = Text(t); }},
      {kSecurity, "RequirePermission",
       [](const S& v) { return ProfileBoolText(v.requirePermissionPassword); },
       [](const ValueText& t, U& u) { u.requirePermissionPassword = BoolOrFalse(t); }},
      {kSecurity, "PermissionPassword", [](const S& v) { return v.permissionPassword; },
       [](const ValueText& t, U& u) { u.permissionPassword = Text(t); }},
      {kSecurity, "EnabledCopy", [](const S& v) { return ProfileBoolText(v.enabledCopy); },
       [](const ValueText& t, U& u) { u.enabledCopy = BoolOrFalse(t); }},
      {kSecurity, "EnabledPrint", [](const S& v) { return ProfileBoolText(v.enabledPrint); },
       [](const ValueText& t, U& u) { u.enabledPrint = BoolOrFalse(t); }},
      {kSecurity, "EncryptAlogrithm",
       [](const S& v) { return ProfileIntText(v.algorithm == 1 || v.algorithm == 2 ? v.algorithm : 0); },
       [](const ValueText& t, U& u) { u.algorithm = IntIn(t, 0, 2); }},
  };
  return keys;
}

// The first element named Name (in any case) below Root, depth first; null when none.
pugi::xml_node FindBelow(pugi::xml_node Root, const char* Name) {
  pugi::xml_node node = Root.first_child();
  // Walks the subtree in document order without recursion. It goes down to a first child when
  // there is one, else up until an ancestor has a next sibling, and climbing back to Root ends the
  // walk. A section nested anywhere below the root is therefore found, not only a direct child.
  while (node && node != Root) {
    if (node.type() == pugi::node_element && SameName(node.name(), Name)) return node;
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node != Root && !node.next_sibling()) node = node.parent();
    if (node != Root) node = node.next_sibling();
  }
  return {};
}

// Unlike FindBelow, only direct children count, and the first match wins when a name repeats.
pugi::xml_node FindChild(pugi::xml_node Parent, const char* Name) {
  for (pugi::xml_node child : Parent.children())
    if (child.type() == pugi::node_element && SameName(child.name(), Name)) return child;
  return {};
}

// The number of node levels, counting the document's top-level nodes as level one and text nodes
// as a level: profile, DocInfo, SavePath and its text give 4. The walk is iterative like
// FindBelow's, so its own stack use does not grow with the depth it measures.
int TreeDepth(const pugi::xml_document& Document) {
  int depth = 0, deepest = 0;
  pugi::xml_node node = Document.first_child();
  while (node) {
    deepest = std::max(deepest, depth + 1);
    if (node.first_child()) {
      node = node.first_child();
      ++depth;
      continue;
    }
    // Climbing up from the last top-level node passes through the document node to null, which
    // ends the outer loop.
    while (node && !node.next_sibling()) {
      node = node.parent();
      --depth;
    }
    if (node) node = node.next_sibling();
  }
  return deepest;
}

// Missing only when nothing exists at the path; Unusable for anything that is not a profile file;
// Unreadable when the size or the contents cannot be got.
enum class LoadOutcome { Loaded, Missing, Unusable, Unreadable };

// Loads FileName as a profile document; Root is its "profile" element.
LoadOutcome LoadProfileDocument(const std::string& FileName, pugi::xml_document& Document,
                                pugi::xml_node& Root) {
  std::error_code error;
  const auto status = std::filesystem::status(FileName, error);
  // An error while asking for the status also yields a status that exists() reports as false, so
  // it is treated as Missing too.
  if (!std::filesystem::exists(status)) return LoadOutcome::Missing;
  if (!std::filesystem::is_regular_file(status)) return LoadOutcome::Unusable;
  const auto size = std::filesystem::file_size(FileName, error);
  if (error) return LoadOutcome::Unreadable;
  // The size is checked before reading, so an oversized file is never loaded, and checked again on
  // the bytes read, since the file can grow in between.
  if (size > kMaxProfileBytes) return LoadOutcome::Unusable;
  std::ifstream file(FileName, std::ios::binary);
  if (!file) return LoadOutcome::Unreadable;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  const std::string text = bytes.str();
  if (text.size() > kMaxProfileBytes) return LoadOutcome::Unusable;
  // Declarations and comments are kept in the tree so that WriteProfile saves them back.
  // encoding_auto lets pugixml detect the encoding from the file's start, and parse_default drops
  // text made only of whitespace.
  const auto parsed = Document.load_buffer(
      text.data(), text.size(), pugi::parse_default | pugi::parse_declaration | pugi::parse_comments,
      pugi::encoding_auto);
  // A failed parse, including one of a document with no element, or a tree deeper than
  // kMaxProfileDepth, is refused whole.
  if (!parsed || TreeDepth(Document) > kMaxProfileDepth) return LoadOutcome::Unusable;
  Root = Document.document_element();
  // The root's name is compared ignoring case, so a "Profile" root is accepted.
  if (!Root || !SameName(Root.name(), kRootName)) return LoadOutcome::Unusable;
  return LoadOutcome::Loaded;
}

// pugixml lays lines out with LF; profiles use CR LF.
struct CrLfWriter : pugi::xml_writer {
  // Collects the whole output in memory, with a CR put in front of each LF byte.
  std::string bytes;
  void write(const void* data, size_t size) override {
    const char* text = static_cast<const char*>(data);
    for (size_t k = 0; k < size; ++k) {
      if (text[k] == '\n') bytes += '\r';
      bytes += text[k];
    }
  }
};

}  // namespace

ProfileReadResult ReadProfile(const std::string& FileName) {
  ProfileReadResult result;
  pugi::xml_document document;
  pugi::xml_node root;
  // A file that cannot be read is reported as unusable, like one that is not a profile, and no
  // update is returned in either case.
  switch (LoadProfileDocument(FileName, document, root)) {
    case LoadOutcome::Missing:
      result.status = ProfileStatus::Missing;
      return result;
    case LoadOutcome::Unusable:
    case LoadOutcome::Unreadable:
      result.status = ProfileStatus::Unusable;
      return result;
    case LoadOutcome::Loaded:
      break;
  }
  result.status = ProfileStatus::Read;
  const char* currentName = nullptr;
  pugi::xml_node section;
  for (const ProfileKey& key : ProfileKeys()) {
    if (key.section != currentName) {
      currentName = key.section;
      section = FindBelow(root, key.section);
      // Set as soon as the section exists, even when it is empty, so the save path gets reset when
      // the updates are applied.
      if (section && key.section == kDocInfo) result.updates.hasDocInfo = true;
    }
    // Without its section a key is not read at all, so even keys whose readers default to false or
    // 0 leave their fields absent.
    if (!section) continue;
    const pugi::xml_node value = FindChild(section, key.name);
    // child_value gives the text of the element's first text child, or "" when it has none, so an
    // empty element reaches the reader as "" and a missing one as absent.
    key.read(value ? ValueText(value.child_value()) : ValueText(), result.updates);
  }
  return result;
}

void ApplyProfileUpdates(SettingsValues& Values, const ProfileUpdates& Updates,
                         const std::string& DefaultOutputFolder) {
  // Overwrites a setting only when its update is present.
  const auto apply = [](auto& Target, const auto& Update) {
    if (Update) Target = *Update;
  };
  // The file's own SavePath is never used; any DocInfo section puts the default output folder in
  // its place.
  if (Updates.hasDocInfo) Values.savePath = DefaultOutputFolder;
  apply(Values.sameNameMode, Updates.sameNameMode);
  apply(Values.openFolderWhenDone, Updates.openFolderWhenDone);
  apply(Values.addInfo, Updates.addInfo);
  apply(Values.title, Updates.title);
  apply(Values.subject, Updates.subject);
  apply(Values.author, Updates.author);
  apply(Values.keywords, Updates.keywords);
  apply(Values.addWatermark, Updates.addWatermark);
  // 0 turns the text watermark on and the picture off, 1 does the reverse; the reader's range
  // check admits no other value.
  if (Updates.watermarkMode) {
    Values.textWatermark = *Updates.watermarkMode == 0;
    Values.imageWatermark = *Updates.watermarkMode == 1;
  }
  apply(Values.watermarkText, Updates.watermarkText);
  apply(Values.font.name, Updates.fontName);
  apply(Values.font.color, Updates.fontColor);
  apply(Values.font.size, Updates.fontSize);
  apply(Values.font.charset, Updates.fontCharset);
  apply(Values.font.style, Updates.fontStyle);
  apply(Values.imagePath, Updates.imagePath);
  apply(Values.opacity, Updates.opacity);
  apply(Values.rotation, Updates.rotation);
  apply(Values.offsetUnits, Updates.offsetUnits);
  // An offset beyond the page side in the units now chosen is one no spin edit holds.
  const int unit = Values.offsetUnits >= 0 ? Values.offsetUnits : kUnitMillimeters;
  const auto offset = [](const std::optional<double>& Update, double Maximum) -> std::optional<double> {
    if (!Update) return std::nullopt;
    // An offset outside [0, Maximum] is not dropped but becomes 0, so a left offset of -5 ends up
    // as 0.
    return *Update >= 0 && *Update <= Maximum ? *Update : 0;
  };
  apply(Values.offsetLeft, offset(Updates.offsetLeft, OffsetMaximum(kPageWidthInches, unit)));
  apply(Values.offsetTop, offset(Updates.offsetTop, OffsetMaximum(kPageHeightInches, unit)));
  apply(Values.enabledPassword, Updates.enabledPassword);
  apply(Values.requireOpenPassword, Updates.requireOpenPassword);
  apply(Values.openPassword, Updates.openPassword);
  apply(Values.requirePermissionPassword, Updates.requirePermissionPassword);
  apply(Values.permissionPassword, Updates.permissionPassword);
  // A profile's passwords were confirmed when it was saved: their repeats are not stored.
  apply(Values.repeatOpenPassword, Updates.openPassword);
  apply(Values.repeatPermissionPassword, Updates.permissionPassword);
  apply(Values.enabledCopy, Updates.enabledCopy);
  apply(Values.enabledPrint, Updates.enabledPrint);
  apply(Values.algorithm, Updates.algorithm);
}

ProfileWriteStatus WriteProfile(const std::string& FileName, const SettingsValues& Values) {
  pugi::xml_document document;
  pugi::xml_node root;
  // Something at the path that is not a profile is left untouched. A read failure counts as a
  // write failure, since the existing content could not be kept.
  switch (LoadProfileDocument(FileName, document, root)) {
    case LoadOutcome::Unusable:
      return ProfileWriteStatus::Unusable;
    case LoadOutcome::Unreadable:
      return ProfileWriteStatus::Failed;
    case LoadOutcome::Loaded:
      break;
    case LoadOutcome::Missing: {
      // A new document gets a declaration and the root, and its sections come from the table
      // below.
      document.reset();
      pugi::xml_node declaration = document.append_child(pugi::node_declaration);
      declaration.append_attribute("version") = "1.0";
      declaration.append_attribute("encoding") = "UTF-8";
      root = document.append_child(kRootName);
      break;
    }
  }
  const char* currentName = nullptr;
  pugi::xml_node section;
  for (const ProfileKey& key : ProfileKeys()) {
    if (key.section != currentName) {
      currentName = key.section;
      section = FindBelow(root, key.section);
      // A missing section or value is appended after the existing ones, so a new file follows the
      // table's order while a loaded one keeps its own.
      if (!section) section = root.append_child(key.section);
    }
    pugi::xml_node value = FindChild(section, key.name);
    if (!value) value = section.append_child(key.name);
    while (value.first_child()) value.remove_child(value.first_child());
    // Every earlier child of the value element, whether text, comment or nested element, was
    // removed just above, leaving only this one text node.
    value.append_child(pugi::node_pcdata).set_value(key.write(Values).c_str());
  }
  CrLfWriter writer;
  // The whitespace dropped on loading is replaced by this tab layout, and an empty value is
  // written as an opening and closing tag pair rather than a self-closing tag.
  document.save(writer, "\t", pugi::format_indent | pugi::format_no_empty_element_tags, pugi::encoding_utf8);

  try {
    // Any zenta::Exception from opening, writing or committing the staged output is reported as
    // Failed.
    zenta::TZentaPDFStagedOutput output(zenta::WideFromFileName(FileName));
    // Profiles keep passwords in plain text: only their owner reads them.
    output.KeepPrivate();
    output.Stream().WriteString(writer.bytes);
    output.Commit();
  } catch (const zenta::Exception&) {
    return ProfileWriteStatus::Failed;
  }
  return ProfileWriteStatus::Written;
}

}  // namespace folivane
