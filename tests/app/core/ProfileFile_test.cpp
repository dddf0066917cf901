// Profiles: the file a new profile gives, the read rules of every key, and files that are not
// profiles.
#include "app/core/ProfileFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/TestEnvironment.h"

namespace folivane {
namespace {

namespace fs = std::filesystem;

// Builds values that differ from a fresh SettingsValues in most keys, for three tests: the round
// trip, the content that a refused file must not receive, and the "before" state of ReadRules. The
// title holds '&', '<' and '>', and the subject holds a non-ASCII letter, so the writer must
// escape and encode them for them to come back equal.
SettingsValues Changed() {
  SettingsValues v;
  v.savePath = "/somewhere/out";
  v.sameNameMode = 2;
  v.openFolderWhenDone = true;
  v.addInfo = true;
  v.title = "T & <t>";
  v.subject = "Sübject";
  v.author = "Author";
  v.keywords = "k1, k2";
  v.addWatermark = true;
  v.imageWatermark = true;
  v.watermarkText = "DRAFT";
  // The font aggregate is given in the order name, size, colour, charset, style flags; the style
  // combines two flags so that a reader keeping only one of them would fail the round trip.
  v.font = {"Liberation Serif", 48, 0x0000FF, 0, kFontBold | kFontUnderline};
  v.imagePath = "/pictures/p.png";
  v.opacity = 30;
  v.rotation = -45;
  v.offsetUnits = kUnitCentimeters;
  v.offsetLeft = 2.54;
  v.offsetTop = 5.5;
  v.enabledPassword = true;
  v.requireOpenPassword = true;
  v.openPassword = "open";
  v.requirePermissionPassword = true;
  v.permissionPassword = "owner";
  v.enabledCopy = true;
  v.enabledPrint = true;
  v.algorithm = kAlgorithmRC4128;
  return v;
}

// A profile made from ResetSettings with an empty documents path must equal the delivered
// default.xml byte for byte. It must also be created with exactly owner read and write permission,
// because a profile can hold both passwords.
TEST(ProfileFile, NewProfileWithTheDefaultsIsTheDeliveredDefaultProfile) {
  testenv::ScratchDir dir;
  const std::string file = (dir / "new.xml").string();
  ASSERT_EQ(WriteProfile(file, ResetSettings(SettingsValues(), "")), ProfileWriteStatus::Written);
  EXPECT_EQ(testenv::ReadFile(file), testenv::ReadFile(fs::path(FOLIVANE_APP_DIR) / "default.xml"));
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // Masking with 0777 keeps only the permission bits of st_mode and drops the file-type bits, so a
  // regular file's mode compares as 0600.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(ProfileFile, EveryValueSurvivesWritingAndReading) {
  testenv::ScratchDir dir;
  const std::string file = (dir / "p.xml").string();
  const SettingsValues written = Changed();
  ASSERT_EQ(WriteProfile(file, written), ProfileWriteStatus::Written);
  const ProfileReadResult read = ReadProfile(file);
  ASSERT_EQ(read.status, ProfileStatus::Read);
  SettingsValues back;
  // ApplyProfileUpdates takes the documents folder as its third argument, and the save path always
  // comes from it, as the next comment says.
  ApplyProfileUpdates(back, read.updates, "/docs/Folivane/");
  SettingsValues expected = written;
  expected.savePath = "/docs/Folivane/";  // a profile's save path is never used
  // A profile stores one watermark mode, and with imageWatermark written the text flag reads back
  // false.
  expected.textWatermark = false;
  // Its passwords count as confirmed.
  expected.repeatOpenPassword = written.openPassword;
  expected.repeatPermissionPassword = written.permissionPassword;
  EXPECT_EQ(back, expected);
}

// The file already holds a comment, an unknown element with an attribute, and sections whose names
// differ in case. Writing must keep all of them, update the existing DOCTITLE where it stands, and
// add whatever keys and sections are missing.
TEST(ProfileFile, ExistingProfileKeepsForeignContentAndIsUpdatedInPlace) {
  testenv::ScratchDir dir;
  const std::string file = (dir / "p.xml").string();
  testenv::WriteFile(file,
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROFILE><!-- mine -->"
                     "<Extra a=\"1\">keep</Extra><docinfo><DOCTITLE>old</DOCTITLE><Other>x</Other></docinfo>"
                     "</PROFILE>");
  SettingsValues v;
  v.title = "new";
  ASSERT_EQ(WriteProfile(file, v), ProfileWriteStatus::Written);
  const std::string text = testenv::ReadFile(file);
  EXPECT_NE(text.find("<!-- mine -->"), std::string::npos);
  EXPECT_NE(text.find("<Extra a=\"1\">keep</Extra>"), std::string::npos);
  EXPECT_NE(text.find("<DOCTITLE>new</DOCTITLE>"), std::string::npos);
  // Checks that no second title element in the writer's own spelling was added beside the matched
  // DOCTITLE.
  EXPECT_EQ(text.find("<DocTitle>"), std::string::npos);
  EXPECT_NE(text.find("<Other>x</Other>"), std::string::npos);
  EXPECT_LT(text.find("<Other>"), text.find("<DocSubject>"));  // missing values are appended
  EXPECT_NE(text.find("<Security>"), std::string::npos);
}

// Files that are not profiles: refused whole, for reading and for writing over them.
TEST(ProfileFile, FilesThatAreNotProfilesChangeNothing) {
  // Builds a well-formed document nested 100,000 elements deep, with a valid DocTitle after the
  // nesting; it must still be refused as Unusable.
  std::string deep = "<profile>";
  for (int k = 0; k < 100000; ++k) deep += "<a>";
  for (int k = 0; k < 100000; ++k) deep += "</a>";
  deep += "<DocInfo><DocTitle>deep</DocTitle></DocInfo></profile>";
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"malformed", "<profile><DocInfo><DocTitle>x</DocInfo></profile>"},
      {"empty", ""},
      {"blank", "  \r\n"},
      {"wrong root", "<settings><DocInfo><DocTitle>x</DocTitle></DocInfo></settings>"},
      {"100,000 deep", deep},
      {"binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
  };
  testenv::ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = (dir / "bad.xml").string();
    // Every case reuses the same file name, so each write fully replaces the previous case's
    // bytes.
    testenv::WriteFile(file, c.bytes);
    EXPECT_EQ(ReadProfile(file).status, ProfileStatus::Unusable);
    // Writing over a file that is not a profile is refused with Unusable. The next line checks
    // that the refused write left every byte in place, so the decision must come before anything
    // is written.
    EXPECT_EQ(WriteProfile(file, Changed()), ProfileWriteStatus::Unusable);
    EXPECT_EQ(testenv::ReadFile(file), c.bytes);
  }
  // A file that does not exist is Missing, not Unusable, so callers can tell an absent profile
  // from a bad one.
  EXPECT_EQ(ReadProfile((dir / "none.xml").string()).status, ProfileStatus::Missing);
}

// The read rules, one key at a time, over the values a window had before.
TEST(ProfileFile, ReadRules) {
  // The text mode is switched on and the image mode off, so each case can show which mode the
  // profile selects against a known starting state.
  SettingsValues before = Changed();
  before.textWatermark = true;
  before.imageWatermark = false;
  const struct {
    const char* section;
    const char* element;                          // what the section holds
    std::function<void(SettingsValues&)> expect;  // the change from before
  } cases[] = {
      {"DocInfo", "",
       [](SettingsValues& v) {
         // A DocInfo section with no keys: the save path still becomes the documents fallback and
         // both flags read as false, while sameNameMode and the texts keep their earlier values.
         v.savePath = "/docs/";
         v.openFolderWhenDone = false;
         v.addInfo = false;
       }},
      {"DocInfo",
       "<SavePath>D:\\out</SavePath><CanOpenFolder>TRUE</CanOpenFolder><CanAddInfoToDoc>1</CanAddInfoToDoc>",
       [](SettingsValues& v) { v.savePath = "/docs/"; }},
      {"DocInfo", "<FileExistMode>1</FileExistMode><CanOpenFolder>yes</CanOpenFolder>",
       [](SettingsValues& v) {
         // FileExistMode 1 is taken. "yes" is not a boolean, so CanOpenFolder counts as false, as
         // does the absent CanAddInfoToDoc.
         v.savePath = "/docs/";
         v.sameNameMode = 1;
         v.openFolderWhenDone = false;
         v.addInfo = false;
       }},
      {"DocInfo",
       "<FileExistMode>5</FileExistMode><CanOpenFolder>-3</CanOpenFolder><CanAddInfoToDoc>1</"
       "CanAddInfoToDoc>",
       [](SettingsValues& v) { v.savePath = "/docs/"; }},
      {"DocInfo",
       "<FileExistMode>x</FileExistMode><CanOpenFolder>1</CanOpenFolder><CanAddInfoToDoc>true</"
       "CanAddInfoToDoc>"
       "<DocTitle></DocTitle><DocSubject>S</DocSubject><docauthor>A2</docauthor><DocKeyword>K</DocKeyword>",
       [](SettingsValues& v) {
         // In this case "x" is not an integer, so sameNameMode keeps 2, as the out-of-range 5 did
         // in the case before. The empty DocTitle keeps the earlier title, and the lower-case
         // docauthor is still matched. In the case before, -3 read as true.
         v.savePath = "/docs/";
         v.subject = "S";
         v.author = "A2";
         v.keywords = "K";
       }},
      {"Watermarks", "",
       [](SettingsValues& v) {
         // An empty Watermarks section turns the watermark off and resets text, image path,
         // opacity, rotation and offsets. Font, offset units and the two mode flags keep their
         // values.
         v.addWatermark = false;
         v.watermarkText = "";
         v.imagePath = "";
         v.opacity = 100;
         v.rotation = 0;
         v.offsetLeft = 0;
         v.offsetTop = 0;
       }},
      {"Watermarks",
       "<AddWatermarks>true</AddWatermarks><WatermarksMode>1</WatermarksMode><WatermarksText>W</"
       "WatermarksText>"
       "<TextFontname></TextFontname><TextFontcolor>-1</TextFontcolor><TextFontsize>-1</TextFontsize>"
       "<TextFontcharset>-1</TextFontcharset><TextFontstyle>-1</TextFontstyle>"
       "<ImageWatermarksPath>/p.jpg</ImageWatermarksPath><WatermarkOpacity>50,4</WatermarkOpacity>"
       "<WatermarksRotation>-180</WatermarksRotation><WatermarksOffsetUnits>2</WatermarksOffsetUnits>"
       "<WatermarksOffsetLeft>25,39</WatermarksOffsetLeft><WatermarksOffsetTop>.5</WatermarksOffsetTop>",
       [](SettingsValues& v) {
         // Mode 1 selects the image watermark. The -1 font values and the empty font name are all
         // refused, so the font stays. Comma decimals are read, "50,4" gives opacity 50, and units
         // 2 mean millimetres.
         v.textWatermark = false;
         v.imageWatermark = true;
         v.watermarkText = "W";
         v.imagePath = "/p.jpg";
         v.opacity = 50;
         v.rotation = -180;
         v.offsetUnits = kUnitMillimeters;
         v.offsetLeft = 25.39;
         v.offsetTop = 0.5;
       }},
      {"Watermarks",
       "<AddWatermarks>1</AddWatermarks><WatermarksMode>7</WatermarksMode><WatermarksText>W</WatermarksText>"
       "<TextFontname>DejaVu "
       "Serif</TextFontname><TextFontcolor>16711935</TextFontcolor><TextFontsize>12</TextFontsize>"
       "<TextFontcharset>238</TextFontcharset><TextFontstyle>5</TextFontstyle>"
       "<ImageWatermarksPath>/p.jpg</ImageWatermarksPath><WatermarkOpacity>101</WatermarkOpacity>"
       "<WatermarksRotation>x</WatermarksRotation><WatermarksOffsetUnits>-2</WatermarksOffsetUnits>"
       "<WatermarksOffsetLeft>21</WatermarksOffsetLeft><WatermarksOffsetTop>1E1</WatermarksOffsetTop>",
       [](SettingsValues& v) {
         // Mode 7 is unknown, so the mode flags stay. The five font keys are read. Opacity 101
         // gives 100, a non-numeric rotation gives 0, units -2 are refused (centimetres stay), and
         // "1E1" gives 10.
         v.watermarkText = "W";
         v.font = {"DejaVu Serif", 12, 0xFF00FF, 238, kFontBold | kFontUnderline};
         v.imagePath = "/p.jpg";
         v.opacity = 100;
         v.rotation = 0;
         v.offsetLeft = 0;  // 21 cm is beyond the page's width
         v.offsetTop = 10;
       }},
      {"Watermarks",
       "<TextFontcolor>-16777208</TextFontcolor><TextFontsize>0</TextFontsize><TextFontcharset>256</"
       "TextFontcharset>"
       "<TextFontstyle>16</TextFontstyle><WatermarksText>keep?</WatermarksText>"
       "<WatermarkOpacity>nan</WatermarkOpacity><WatermarksOffsetLeft>-1</WatermarksOffsetLeft>",
       [](SettingsValues& v) {
         // The negative colour is read as a system colour. Size 0, charset 256 and style 16 are
         // refused, so those font fields stay. The missing AddWatermarks reads as false, and "nan"
         // gives opacity 100.
         v.font.color = 0;  // window text
         v.addWatermark = false;
         v.watermarkText = "keep?";
         v.imagePath = "";
         v.opacity = 100;
         v.rotation = 0;
         v.offsetLeft = 0;
         v.offsetTop = 0;
       }},
      {"Security", "",
       [](SettingsValues& v) {
         // An empty Security section clears every flag and both passwords but leaves the algorithm
         // as it was.
         v.enabledPassword = v.requireOpenPassword = v.requirePermissionPassword = false;
         v.enabledCopy = v.enabledPrint = false;
         v.openPassword = v.permissionPassword = "";
       }},
      {"SECURITY",
       "<enabledpassword>true</enabledpassword><RequirePassword>false</RequirePassword>"
       "<OpenPassword> p w </OpenPassword><RequirePermission>1</RequirePermission>"
       "<PermissionPassword>o</PermissionPassword><EnabledCopy>0</EnabledCopy><EnabledPrint>True</"
       "EnabledPrint>"
       "<EncryptAlogrithm>1</EncryptAlogrithm>",
       [](SettingsValues& v) {
         // The section and key names match regardless of case, and the key is spelled
         // EncryptAlogrithm as it appears in profiles. Spaces inside the password are kept, and
         // algorithm 1 gives AES128.
         v.requireOpenPassword = false;
         v.openPassword = " p w ";
         v.permissionPassword = "o";
         v.enabledCopy = false;
         v.algorithm = kAlgorithmAES128;
       }},
      {"Security", "<EncryptAlogrithm>3</EncryptAlogrithm>",
       [](SettingsValues& v) {
         // Algorithm 3 is not taken, so the algorithm stays RC4128 while the absent keys reset
         // everything else, as an empty section does.
         v.enabledPassword = v.requireOpenPassword = v.requirePermissionPassword = false;
         v.enabledCopy = v.enabledPrint = false;
         v.openPassword = v.permissionPassword = "";
       }},
  };
  testenv::ScratchDir dir;
  const std::string file = (dir / "p.xml").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + ": " + c.element);
    // Each section is wrapped in an Outer element, so the reader has to find sections below the
    // root's direct children.
    testenv::WriteFile(file, "<profile><Outer><" + std::string(c.section) + ">" + c.element + "</" +
                                 c.section + "></Outer></profile>");
    const ProfileReadResult read = ReadProfile(file);
    ASSERT_EQ(read.status, ProfileStatus::Read);
    // Both copies start from the same values, so any difference between them comes from the
    // updates the reader returned.
    SettingsValues got = before, expected = before;
    ApplyProfileUpdates(got, read.updates, "/docs/");
    c.expect(expected);
    // A password read from a profile is its own repeat.
    if (read.updates.openPassword) expected.repeatOpenPassword = expected.openPassword;
    if (read.updates.permissionPassword) expected.repeatPermissionPassword = expected.permissionPassword;
    EXPECT_EQ(got, expected);
  }
}

// Unlike an empty section, which resets its keys, a profile with no known section returns no
// update at all.
TEST(ProfileFile, AProfileWithoutSectionsChangesNoValue) {
  testenv::ScratchDir dir;
  testenv::WriteFile(dir / "p.xml", "<Profile><Other/></Profile>");
  const ProfileReadResult read = ReadProfile((dir / "p.xml").string());
  ASSERT_EQ(read.status, ProfileStatus::Read);
  SettingsValues got = Changed();
  ApplyProfileUpdates(got, read.updates, "/docs/");
  EXPECT_EQ(got, Changed());
}

// A path that names a folder is not written over and stays a folder. A path whose parent folder is
// missing gives Failed, and the writer does not create that folder.
TEST(ProfileFile, AFileThatCannotBeReplacedIsReportedAndLeftAlone) {
  testenv::ScratchDir dir;
  fs::create_directory(dir / "folder.xml");
  EXPECT_NE(WriteProfile((dir / "folder.xml").string(), Changed()), ProfileWriteStatus::Written);
  EXPECT_TRUE(fs::is_directory(dir / "folder.xml"));
  EXPECT_EQ(WriteProfile((dir / "missing" / "p.xml").string(), Changed()), ProfileWriteStatus::Failed);
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

}  // namespace
}  // namespace folivane
