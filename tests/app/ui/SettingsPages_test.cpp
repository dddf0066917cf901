// The settings pages in a window: enabling rules, the font dialog, offset units, and profiles
// through the window's commands (new, open at start, save, save as), with their dialogs answered
// in place.
#include "app/ui/TSettingsPages.h"

#include "app/core/ProfileFile.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <filesystem>
#include <memory>

#include "app/core/OffsetUnits.h"
#include "app/core/OutputFinishing.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/TfrmSplit.h"
#include "tests/app/ScopedEnvironment.h"
#include "tests/app/ui/ModalAnswer.h"
#include "tests/support/TestEnvironment.h"

namespace folivane {
namespace {

namespace fs = std::filesystem;
using testing::ModalAnswers;
using testing::ScopedEnvironment;

// Converts through std::string, so the path's narrow encoding is what Qt receives.
QString Q(const fs::path& Path) { return QString::fromStdString(Path.string()); }

// A window in a home of its own: no user configuration, no documents folder unless made.
class WindowTest : public ::testing::Test {
 protected:
  // FDir is declared before the three environment members, so it is constructed first and its path
  // is ready for their initializers. HOME, XDG_CONFIG_HOME and XDG_DOCUMENTS_DIR all point into
  // it.
  WindowTest()
      : FHome("HOME", FDir.Path().string()),
        FConfig("XDG_CONFIG_HOME", (FDir / "config").string()),
        FDocuments("XDG_DOCUMENTS_DIR", (FDir / "Documents").string()) {
    // Every window gets this folder as its program folder. It starts empty, so no program profile
    // exists until a test writes one.
    fs::create_directories(FDir / "program");
  }
  std::unique_ptr<TfrmMain> Window() { return std::make_unique<TfrmMain>(Q(FDir / "program")); }
  // Where the user's own default profile lives under the scratch configuration folder.
  fs::path UserDefault() const { return FDir / "config" / "Folivane" / "default.xml"; }

  testenv::ScratchDir FDir;
  ScopedEnvironment FHome, FConfig, FDocuments;
};

template <typename T>
T* Find(QWidget* Window, const char* Name) {
  // A missing child records a nonfatal failure that names it, and the pointer is still returned.
  T* found = Window->findChild<T*>(Name);
  EXPECT_NE(found, nullptr) << Name;
  return found;
}

// Moves every field away from its default value, so a round trip shows any field that is lost.
// savePath and the repeats are set to values that profiles do not keep.
SettingsValues Changed(const fs::path& Picture) {
  SettingsValues v;
  v.savePath = "/ignored";
  v.sameNameMode = 1;
  v.openFolderWhenDone = false;
  v.addInfo = true;
  v.title = "Title ü";
  v.subject = "Subject";
  v.author = "Author";
  v.keywords = "a, b";
  v.addWatermark = true;
  v.imageWatermark = true;
  v.watermarkText = "DRAFT <1>";
  // The style combines bold and underline, so two style flags are checked at once.
  v.font = {"DejaVu Serif", 48, 0x0000FF, 0, kFontBold | kFontUnderline};
  v.imagePath = Picture.string();
  v.opacity = 30;
  v.rotation = 45;
  v.offsetUnits = kUnitCentimeters;
  v.offsetLeft = 2.54;
  v.offsetTop = 5.08;
  v.enabledPassword = true;
  v.requireOpenPassword = true;
  v.openPassword = "user pw";
  v.repeatOpenPassword = "user pw";
  v.requirePermissionPassword = true;
  v.permissionPassword = "owner";
  v.repeatPermissionPassword = "owner";
  v.enabledCopy = true;
  v.enabledPrint = true;
  v.algorithm = kAlgorithmAES128;
  return v;
}

TEST_F(WindowTest, EnablingRules) {
  auto window = Window();
  TSettingsPages* pages = window->settings();
  // Looks up each control by object name on every call, so it always reads the current enabled
  // state.
  auto enabled = [&](const char* Name) { return Find<QWidget>(window.get(), Name)->isEnabled(); };
  // At design time everything is off.
  for (const char* name : {"edtTitle", "rdTextWatermark", "edtTextContent", "edtOpacity", "chkOpenPassword",
                           "edtOpenPassword", "edtPermissionpass", "rdAES"})
    EXPECT_FALSE(enabled(name)) << name;

  // click() goes through the same signals as a user's click, so the enabling rules run.
  Find<QCheckBox>(window.get(), "chkAddInfo")->click();
  EXPECT_TRUE(enabled("edtTitle") && enabled("edtKeywords"));

  // setValues must drive the enabling rules too, not only clicks on the controls.
  SettingsValues v = pages->values();
  v.addWatermark = true;
  v.textWatermark = true;
  pages->setValues(v);
  EXPECT_TRUE(enabled("edtTextContent") && enabled("btnFonts") && enabled("edtRotation"));
  EXPECT_FALSE(enabled("edtImagePath"));
  // Set before the switch to image, so the check after switching back shows the value kept while
  // the control was disabled.
  Find<QSpinBox>(window.get(), "edtRotation")->setValue(30);
  Find<QRadioButton>(window.get(), "rdImageWatermark")->click();
  EXPECT_TRUE(enabled("edtImagePath"));
  EXPECT_FALSE(enabled("edtTextContent") || enabled("btnFonts") || enabled("edtRotation"));
  Find<QRadioButton>(window.get(), "rdTextWatermark")->click();
  EXPECT_TRUE(enabled("edtRotation"));
  EXPECT_EQ(Find<QSpinBox>(window.get(), "edtRotation")->value(), 30);
  // Unticking the watermark disables its offset controls as well as its type and content controls.
  Find<QCheckBox>(window.get(), "chkAddWatermark")->click();
  for (const char* name :
       {"rdTextWatermark", "rdImageWatermark", "edtTextContent", "edtOpacity", "cmbUnits", "seLeft"})
    EXPECT_FALSE(enabled(name)) << name;

  // Open password required but permission password not, so only one branch of the security page
  // opens.
  v = pages->values();
  v.enabledPassword = true;
  v.requireOpenPassword = true;
  v.requirePermissionPassword = false;
  pages->setValues(v);
  EXPECT_TRUE(enabled("chkOpenPassword") && enabled("chkRequirePermission") && enabled("rdEncryptNone"));
  EXPECT_TRUE(enabled("edtOpenPassword") && enabled("edtRepeatPassword"));
  EXPECT_FALSE(enabled("edtPermissionpass") || enabled("chkEnabledcopy") || enabled("chkEnabledPrintDoc"));
  // Unticking the master box disables every control under it, the algorithm buttons included,
  // whatever their own boxes hold.
  Find<QCheckBox>(window.get(), "chkEnabledPassword")->click();
  for (const char* name :
       {"chkOpenPassword", "edtOpenPassword", "chkRequirePermission", "rdEncryptNone", "rdAES", "rdARC"})
    EXPECT_FALSE(enabled(name)) << name;
  // Ticking it again restores each branch from its own box: the open password box is still ticked,
  // and the permission box is not.
  Find<QCheckBox>(window.get(), "chkEnabledPassword")->click();
  EXPECT_TRUE(enabled("edtOpenPassword"));
  EXPECT_FALSE(enabled("edtPermissionpass"));
  Find<QCheckBox>(window.get(), "chkRequirePermission")->click();
  EXPECT_TRUE(enabled("edtPermissionpass") && enabled("edtRepeatpermission") && enabled("chkEnabledcopy"));
}

// The font dialog opens on the profile's face in its style, whatever the family names that style
// and however many foundries make the family, and OK with only the size changed keeps the face:
// regular stays regular, bold and italic stay, also where the family has one face only.
TEST_F(WindowTest, TheFontDialogOpensOnTheProfilesFace) {
  struct Case {
    const char* family;
    int style;
    bool facesOfEachStyle;  // the family has a face of each weight and slant
  };
  const Case cases[] = {
      {"DejaVu Sans", 0, true},
      {"DejaVu Sans", kFontBold, true},
      {"DejaVu Sans", kFontItalic, true},
      {"Liberation Serif", 0, true},
      {"Liberation Serif", kFontBold, true},
      {"Liberation Serif", kFontItalic, true},
      {"Nimbus Sans", kFontBold | kFontItalic, true},
      {"URW Bookman", 0, true},
      {"WenQuanYi Zen Hei", kFontBold | kFontItalic, false},
  };
  // A new window for each case, so no font state carries over from the previous case.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.style));
    auto window = Window();
    SettingsValues v = window->settings()->values();
    // A text watermark is needed, since only then is btnFonts enabled.
    v.addWatermark = v.textWatermark = true;
    v.font = {c.family, 20, 0x0000FF, 0, c.style};
    window->settings()->setValues(v);
    QFont shown;
    QString second;
    ModalAnswers answers;
    answers.then([&shown](QWidget* Dialog) {
      auto* dialog = qobject_cast<QFontDialog*>(Dialog);
      ASSERT_NE(dialog, nullptr);
      shown = dialog->currentFont();
      // Only the size changes, as a click in the dialog's list of sizes changes it.
      for (QListView* list : dialog->findChildren<QListView*>()) {
        const QModelIndexList sizes =
            list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, "36", 1, Qt::MatchExactly);
        if (list->model()->rowCount() > 1 && !sizes.isEmpty() &&
            list->model()->index(0, 0).data().toString().toInt() > 0)
          list->setCurrentIndex(sizes.first());
      }
      dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    // OK in the font dialog opens a colour dialog. Accepting it with its initial colour leaves
    // 0x0000FF, as the last check requires.
    answers.then([&second](QWidget* Dialog) {
      second = Dialog->metaObject()->className();
      qobject_cast<QDialog*>(Dialog)->accept();
    });
    answers.start();
    // The click returns only after both modals have been answered.
    Find<QPushButton>(window.get(), "btnFonts")->click();
    ASSERT_TRUE(answers.allAnswered());
    // The family as the dialog lists it: alone, or with its foundry.
    EXPECT_TRUE(shown.family() == c.family || shown.family().startsWith(QString(c.family) + " ["))
        << shown.family().toStdString();
    // Only families with a face of each weight and slant can be matched on style. A family with
    // one face is checked just on its name and on the stored font.
    if (c.facesOfEachStyle) {
      // A style the family has, of the profile's weight and slant.
      EXPECT_TRUE(QFontDatabase::styles(shown.family()).contains(shown.styleName()))
          << shown.styleName().toStdString();
      // The face is rebuilt from family and style name, so weight and slant come from the font
      // database rather than from the dialog's font flags.
      const QFont face = QFontDatabase::font(shown.family(), shown.styleName(), 20);
      EXPECT_EQ(face.bold(), (c.style & kFontBold) != 0) << shown.styleName().toStdString();
      EXPECT_EQ(face.italic(), (c.style & kFontItalic) != 0) << shown.styleName().toStdString();
    }
    EXPECT_EQ(second, "QColorDialog");
    // Only the size became 36. Family, colour and style flags are unchanged, so a regular profile
    // stays regular.
    EXPECT_EQ(window->settings()->values().font, (WatermarkFont{c.family, 36, 0x0000FF, 0, c.style}));
  }
}

TEST_F(WindowTest, NavigatorLinksFollowTheOpenProfile) {
  struct Link {
    const char* name;
    bool needsProfile;  // in the join window
  };
  const Link links[] = {{"link0", false}, {"link1", true}, {"link2", true}, {"link3", true}};
  // Windows that find no profile and have no configuration folder to start one in.
  auto noHome = std::make_unique<ScopedEnvironment>("HOME", "");
  auto noConfig = std::make_unique<ScopedEnvironment>("XDG_CONFIG_HOME", "");
  auto window = Window();
  // The split window is also made while the variables are empty.
  TfrmSplit split(Q(FDir / "program"));
  ASSERT_FALSE(window->settings()->projectValid());
  ASSERT_FALSE(split.settings()->projectValid());
  for (const Link& link : links) {
    EXPECT_EQ(Find<QWidget>(window.get(), link.name)->isEnabled(), !link.needsProfile) << link.name;
    // The split window's links are always usable.
    EXPECT_TRUE(Find<QWidget>(&split, link.name)->isEnabled()) << link.name;
  }
  // A file that is no profile opens nothing and leaves the links as they were.
  testenv::WriteFile(FDir / "junk.xml", "<other/>");
  {
    ModalAnswers answers;
    QString message;
    // The box telling that junk.xml is not a profile is answered here.
    answers.then(testing::PressMessageBox(&message));
    answers.start();
    EXPECT_FALSE(window->settings()->openProfile(Q(FDir / "junk.xml")));
    EXPECT_TRUE(answers.allAnswered());
  }
  for (const Link& link : links)
    EXPECT_EQ(Find<QWidget>(window.get(), link.name)->isEnabled(), !link.needsProfile) << link.name;
  // A default SettingsValues written out is a profile that opens.
  ASSERT_EQ(WriteProfile((FDir / "p.xml").string(), SettingsValues{}), ProfileWriteStatus::Written);
  ASSERT_TRUE(window->settings()->openProfile(Q(FDir / "p.xml")));
  for (const Link& link : links)
    EXPECT_TRUE(Find<QWidget>(window.get(), link.name)->isEnabled()) << link.name;
  // A new profile opens the links of a fresh window as well, and its commands with them.
  auto fresh = Window();
  noConfig.reset();
  noHome.reset();
  // Adding documents stays disabled until a profile is open.
  EXPECT_FALSE(Find<QAction>(fresh.get(), "actAddPDFs")->isEnabled());
  ModalAnswers answers;
  // The save dialog is answered with a name without ".xml".
  answers.then(testing::ChooseFile(Q(FDir / "new")));
  answers.start();
  Find<QAction>(fresh.get(), "actNewPDF")->trigger();
  ASSERT_TRUE(answers.allAnswered());
  ASSERT_TRUE(fresh->settings()->projectValid());
  for (const Link& link : links) EXPECT_TRUE(Find<QWidget>(fresh.get(), link.name)->isEnabled()) << link.name;
  EXPECT_TRUE(Find<QAction>(fresh.get(), "actAddPDFs")->isEnabled());
}

TEST_F(WindowTest, OffsetUnits) {
  auto window = Window();
  TSettingsPages* pages = window->settings();
  auto* units = Find<QComboBox>(window.get(), "cmbUnits");
  auto* left = Find<QDoubleSpinBox>(window.get(), "seLeft");
  auto* top = Find<QDoubleSpinBox>(window.get(), "seTop");
  // The combo's index is the unit constant itself.
  units->setCurrentIndex(kUnitInches);
  EXPECT_EQ(Find<QLabel>(window.get(), "lblleftunits")->text(), "Inch");
  // In inches the left and top maximums are 8.27 and 11.69.
  EXPECT_DOUBLE_EQ(left->maximum(), 8.27);
  EXPECT_DOUBLE_EQ(top->maximum(), 11.69);
  left->setValue(1);
  EXPECT_DOUBLE_EQ(pages->offsetLeftInches(), 1);
  units->setCurrentIndex(kUnitMillimeters);
  EXPECT_EQ(Find<QLabel>(window.get(), "lbltopunits")->text(), "mm");
  // 1 inch is shown as 25.39 mm, and the maximum scales by the same factor.
  EXPECT_DOUBLE_EQ(left->value(), 25.39);
  EXPECT_NEAR(left->maximum(), 8.27 * 25.39, 0.005);
  EXPECT_DOUBLE_EQ(top->value(), 0);  // an offset of 0 is left as it is
  // Switching units changes only what is shown, not the stored inch value.
  EXPECT_DOUBLE_EQ(pages->offsetLeftInches(), 1);
  left->setValue(50.78);
  // 50.78 mm is 2 × 25.39, so it is 2 inches.
  EXPECT_DOUBLE_EQ(pages->offsetLeftInches(), 2);
  // Back to inches: the spin edit shows the inch value although its range shrinks.
  units->setCurrentIndex(kUnitInches);
  EXPECT_DOUBLE_EQ(left->value(), 2);
  EXPECT_DOUBLE_EQ(pages->offsetLeftInches(), 2);
  units->setCurrentIndex(kUnitCentimeters);
  EXPECT_EQ(Find<QLabel>(window.get(), "lblleftunits")->text(), "cm");
  // 2 inches is shown as 5.08 cm, at 2.54 cm per inch.
  EXPECT_DOUBLE_EQ(left->value(), 5.08);
  top->setValue(2.54);
  EXPECT_NEAR(pages->offsetTopInches(), 1, 0.001);  // two decimals: 2.54, not 2.539
}

TEST_F(WindowTest, DefaultProfileFromEachPlace) {
  {
    // No profile anywhere: the delivered one becomes the user's own.
    auto window = Window();
    // Without a user or program profile, the delivered default is copied byte for byte to the
    // user's folder and opened there.
    EXPECT_TRUE(window->settings()->projectValid());
    EXPECT_EQ(window->settings()->profilePath(), Q(UserDefault()));
    EXPECT_EQ(testenv::ReadFile(UserDefault()),
              testenv::ReadFile(fs::path(FOLIVANE_APP_DIR) / "default.xml"));
    EXPECT_EQ(window->settings()->values().sameNameMode, kSameNameOverwrite);
    // Removed so that the next window finds no user profile.
    fs::remove(UserDefault());
  }
  SettingsValues program;
  program.title = "from the program folder";
  program.addInfo = true;
  // A program folder profile is used in place, not copied, when the user has none.
  ASSERT_EQ(WriteProfile((FDir / "program" / "default.xml").string(), program), ProfileWriteStatus::Written);
  {
    auto window = Window();
    EXPECT_TRUE(window->settings()->projectValid());
    EXPECT_EQ(window->settings()->profilePath(), Q(FDir / "program" / "default.xml"));
    EXPECT_EQ(window->settings()->values().title, "from the program folder");
    EXPECT_EQ(window->settings()->currentPage(), TSettingsPages::kGeneralPage);
    // Enabled because the profile has addInfo set, so the enabling rules follow a loaded profile.
    EXPECT_TRUE(Find<QWidget>(window.get(), "edtTitle")->isEnabled());
  }
  SettingsValues user;
  user.title = "from the user";
  // A user profile wins over the program folder's profile.
  fs::create_directories(UserDefault().parent_path());
  ASSERT_EQ(WriteProfile(UserDefault().string(), user), ProfileWriteStatus::Written);
  auto window = Window();
  EXPECT_EQ(window->settings()->profilePath(), Q(UserDefault()));
  EXPECT_EQ(window->settings()->values().title, "from the user");
  // savePath never comes from the profile. It is XDG_DOCUMENTS_DIR plus "Folivane", with a
  // trailing slash.
  EXPECT_EQ(window->settings()->values().savePath, (FDir / "Documents" / "Folivane").string() + "/");
}

TEST_F(WindowTest, ProfilesThatAreNotProfilesChangeNothing) {
  std::string deep;
  // 100000 nested elements, to show a very deep document is refused like the other cases.
  for (int k = 0; k < 100000; ++k) deep += "<profile>";
  for (int k = 0; k < 100000; ++k) deep += "</profile>";
  // Cases are a truncated file, an empty file, a wrong root element and the deep nesting.
  const std::string cases[] = {"<profile><DocInfo>", "",
                               "<other><DocInfo><DocTitle>x</DocTitle></DocInfo></other>", deep};
  // Values of a window that found no profile at all. The empty variables apply only inside the
  // lambda.
  const SettingsValues design = [this] {
    const ScopedEnvironment noHome("HOME", ""), noConfig("XDG_CONFIG_HOME", "");
    return Window()->settings()->values();
  }();
  fs::create_directories(UserDefault().parent_path());
  for (const std::string& bytes : cases) {
    // The user profile is overwritten with each case's bytes before the window starts.
    testenv::WriteFile(UserDefault(), bytes);
    ModalAnswers answers;
    QString message;
    answers.then(testing::PressMessageBox(&message));
    answers.start();
    // The window may show its message box only after it is constructed, so the next line waits in
    // the event loop until the box is answered.
    auto window = Window();
    while (!answers.allAnswered()) QTest::qWait(10);
    EXPECT_TRUE(message.contains("is not a profile")) << message.toStdString();
    // A refused profile leaves the design values, no path and no valid project, and the file's
    // bytes untouched.
    EXPECT_EQ(window->settings()->values(), design);
    EXPECT_TRUE(window->settings()->profilePath().isEmpty());
    EXPECT_FALSE(window->settings()->projectValid());
    EXPECT_EQ(testenv::ReadFile(UserDefault()), bytes);
  }
}

TEST_F(WindowTest, NewProfileWritesTheDefaults) {
  // The default output folder is made when missing, so both profiles name it.
  for (bool documentsFolder : {false, true}) {
    // The first pass has no output folder, so the window must make it; the second pass makes it
    // beforehand.
    if (documentsFolder) fs::create_directories(FDir / "Documents" / "Folivane");
    auto window = Window();
    // Removes the copy of the delivered profile that this window just wrote.
    fs::remove(UserDefault());
    const fs::path file = FDir / (documentsFolder ? "with" : "without");  // ".xml" is added
    ModalAnswers answers;
    answers.then(testing::ChooseFile(Q(file)));
    answers.start();
    Find<QAction>(window.get(), "actNewPDF")->trigger();
    ASSERT_TRUE(answers.allAnswered());
    const fs::path written = file.string() + ".xml";
    EXPECT_EQ(window->settings()->profilePath(), Q(written));
    EXPECT_TRUE(window->settings()->projectValid());
    std::string expected = testenv::ReadFile(fs::path(FOLIVANE_APP_DIR) / "default.xml");
    const std::string folder = (FDir / "Documents" / "Folivane").string() + "/";
    // "<SavePath>" has 10 characters, so the folder is inserted right after the opening tag.
    expected.replace(expected.find("<SavePath>") + 10, 0, folder);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(testenv::ReadFile(written), expected);
    // The save actions are refreshed only when updateActions runs.
    window->updateActions();
    EXPECT_TRUE(Find<QAction>(window.get(), "actSaveProfile")->isEnabled());
    EXPECT_TRUE(Find<QAction>(window.get(), "actSaveProfileas")->isEnabled());
  }
}

TEST_F(WindowTest, EveryControlSurvivesSavingAndReopening) {
  QImage picture(20, 10, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(Q(FDir / "mark.png")));
  fs::create_directories(UserDefault().parent_path());
  // An existing user profile is opened at start, so actSaveProfile writes over it.
  ASSERT_EQ(WriteProfile(UserDefault().string(), SettingsValues()), ProfileWriteStatus::Written);
  const SettingsValues changed = Changed(FDir / "mark.png");
  {
    // Scoped, so this window is destroyed before the second one reads the saved file.
    auto window = Window();
    window->settings()->setValues(changed);
    EXPECT_EQ(window->settings()->values(), changed);
    Find<QAction>(window.get(), "actSaveProfile")->trigger();
  }
  auto window = Window();
  const SettingsValues back = window->settings()->values();
  EXPECT_EQ(back.sameNameMode, changed.sameNameMode);
  EXPECT_EQ(back.openFolderWhenDone, changed.openFolderWhenDone);
  EXPECT_EQ(back.addInfo, changed.addInfo);
  EXPECT_EQ(back.title, changed.title);
  EXPECT_EQ(back.subject, changed.subject);
  EXPECT_EQ(back.author, changed.author);
  EXPECT_EQ(back.keywords, changed.keywords);
  EXPECT_EQ(back.addWatermark, changed.addWatermark);
  EXPECT_EQ(back.textWatermark, changed.textWatermark);
  EXPECT_EQ(back.imageWatermark, changed.imageWatermark);
  EXPECT_EQ(back.watermarkText, changed.watermarkText);
  EXPECT_EQ(back.font, changed.font);
  EXPECT_EQ(back.imagePath, changed.imagePath);
  EXPECT_EQ(back.opacity, changed.opacity);
  EXPECT_EQ(back.rotation, changed.rotation);
  EXPECT_EQ(back.offsetUnits, changed.offsetUnits);
  EXPECT_DOUBLE_EQ(back.offsetLeft, changed.offsetLeft);
  EXPECT_DOUBLE_EQ(back.offsetTop, changed.offsetTop);
  EXPECT_EQ(back.enabledPassword, changed.enabledPassword);
  EXPECT_EQ(back.requireOpenPassword, changed.requireOpenPassword);
  EXPECT_EQ(back.openPassword, changed.openPassword);
  EXPECT_EQ(back.requirePermissionPassword, changed.requirePermissionPassword);
  EXPECT_EQ(back.permissionPassword, changed.permissionPassword);
  EXPECT_EQ(back.enabledCopy, changed.enabledCopy);
  EXPECT_EQ(back.enabledPrint, changed.enabledPrint);
  EXPECT_EQ(back.algorithm, changed.algorithm);
  // Not kept in profiles: the save path (the default output folder instead) and the repeats,
  // which a profile's passwords fill: they were confirmed when it was saved.
  EXPECT_EQ(back.savePath, (FDir / "Documents" / "Folivane").string() + "/");
  EXPECT_EQ(back.repeatOpenPassword, changed.openPassword);
  EXPECT_EQ(back.repeatPermissionPassword, changed.permissionPassword);
  // The stored centimetre offsets are converted with the same function the core uses.
  EXPECT_DOUBLE_EQ(window->settings()->offsetLeftInches(), OffsetToInches(2.54, kUnitCentimeters));
  EXPECT_DOUBLE_EQ(window->settings()->offsetTopInches(), OffsetToInches(5.08, kUnitCentimeters));
  // The profile's picture is loaded.
  EXPECT_TRUE(window->settings()->watermarkImage().startsWith("\xFF\xD8"));
  // The sample label takes the profile's family and its underline flag.
  EXPECT_EQ(Find<QLabel>(window.get(), "lblSample")->font().family(), "DejaVu Serif");
  EXPECT_TRUE(Find<QLabel>(window.get(), "lblSample")->font().underline());
}

TEST_F(WindowTest, SaveAsAndSavingOverAFileThatIsNotAProfile) {
  fs::create_directories(UserDefault().parent_path());
  ASSERT_EQ(WriteProfile(UserDefault().string(), SettingsValues()), ProfileWriteStatus::Written);
  auto window = Window();
  testenv::WriteFile(FDir / "notes.xml", "<notes>mine</notes>");
  for (const char* name : {"notes.xml", "copy.xml"}) {
    ModalAnswers answers;
    QString message, title;
    answers.then(testing::ChooseFile(Q(FDir / name)));
    // notes.xml exists, so the file dialog first asks whether to replace it, and Yes is clicked.
    if (std::string(name) == "notes.xml")
      answers.then([](QWidget* Dialog) {  // the file dialog's own question about replacing
        auto* box = qobject_cast<QMessageBox*>(Dialog);
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::Yes)->click();
      });
    // Then the window's own box is answered and its text and title are captured.
    answers.then(testing::PressMessageBox(&message, &title));
    answers.start();
    Find<QAction>(window.get(), "actSaveProfileas")->trigger();
    while (!answers.allAnswered()) QTest::qWait(10);
    if (std::string(name) == "notes.xml") {
      // The replace was confirmed, but a file that is not a profile is still left as it was.
      EXPECT_TRUE(message.contains("is not a profile")) << message.toStdString();
      EXPECT_EQ(testenv::ReadFile(FDir / "notes.xml"), "<notes>mine</notes>");
    } else {
      EXPECT_EQ(message, "File is saved successfully!");
      EXPECT_EQ(title, "Save file");
      EXPECT_EQ(ReadProfile((FDir / "copy.xml").string()).status, ProfileStatus::Read);
    }
  }
  // Save as never changes which profile the window has open.
  EXPECT_EQ(window->settings()->profilePath(), Q(UserDefault()));
}

TEST_F(WindowTest, AnOpenedProfileShowsTheWindowsOwnFirstSettingsPage) {
  ASSERT_EQ(WriteProfile((FDir / "p.xml").string(), SettingsValues{}), ProfileWriteStatus::Written);
  auto join = Window();
  TfrmSplit split(Q(FDir / "program"));
  struct Case {
    TSettingsPages* pages;
    QWidget* window;
    int page;
    const char* boldLink;
  };
  // Each window has its own first page and its own bold link: General with link1 for the join
  // window, the first page with link0 for the split window.
  for (const Case& c : {Case{join->settings(), join.get(), TSettingsPages::kGeneralPage, "link1"},
                        Case{split.settings(), &split, TSettingsPages::kFirstPage, "link0"}}) {
    // Starting on the security page proves that opening a profile is what switched the page.
    c.pages->showPage(TSettingsPages::kSecurityPage);
    ASSERT_TRUE(c.pages->openProfile(Q(FDir / "p.xml")));
    EXPECT_EQ(c.pages->currentPage(), c.page);
    for (const char* link : {"link0", "link1", "link2", "link3"})
      EXPECT_EQ(Find<QWidget>(c.window, link)->font().bold(), std::string(link) == c.boldLink) << link;
    c.pages->showPage(TSettingsPages::kSecurityPage);
    ModalAnswers answers;
    // Each window's new profile gets a file named after its bold link, so the two never clash.
    answers.then(testing::ChooseFile(Q(FDir / (c.boldLink + std::string(".xml")))));
    answers.start();
    c.pages->newProfile();
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(c.pages->currentPage(), c.page);
  }
  EXPECT_EQ(Find<QWidget>(&split, "link0")->property("text").toString(), "Cut PDF File");
}

TEST_F(WindowTest, AnEncryptingProfileRunsAfterARestartWithoutTypingItsPasswords) {
  // none.png does not exist, so the watermark is switched off and no picture is needed.
  SettingsValues v = Changed(FDir / "none.png");
  v.addWatermark = false;
  {
    auto window = Window();
    // The delivered profile was copied to the user's folder at start, so saving goes there.
    ASSERT_EQ(window->settings()->profilePath(), Q(UserDefault()));
    window->settings()->setValues(v);
    window->settings()->saveProfile();
  }
  auto window = Window();
  FinishSettings finish;
  finish.values = window->settings()->values();
  EXPECT_EQ(finish.values.openPassword, "user pw");
  // An empty answer means no problem: the profile's passwords filled their repeats.
  EXPECT_EQ(FinishSettingsProblem(finish), "");
  // A password typed in the window still needs its repeat.
  auto* typed = Find<QLineEdit>(window.get(), "edtOpenPassword");
  // A password typed in the window has no matching repeat, so a problem is reported.
  typed->setText("typed");
  finish.values = window->settings()->values();
  EXPECT_NE(FinishSettingsProblem(finish), "");
}

TEST_F(WindowTest, TheProgramsProfileIsSavedInTheUsersFolderAndNewOnesStartThere) {
  SettingsValues delivered;
  delivered.title = "delivered";
  const fs::path programDefault = FDir / "program" / "default.xml";
  ASSERT_EQ(WriteProfile(programDefault.string(), delivered), ProfileWriteStatus::Written);
  const std::string deliveredBytes = testenv::ReadFile(programDefault);
  auto window = Window();
  ASSERT_EQ(window->settings()->profilePath(), Q(programDefault));
  Find<QLineEdit>(window.get(), "edtTitle")->setText("mine");
  // Saving leaves the program folder's file byte for byte and moves the open profile to the user's
  // folder.
  window->settings()->saveProfile();
  EXPECT_EQ(testenv::ReadFile(programDefault), deliveredBytes);
  EXPECT_EQ(window->settings()->profilePath(), Q(UserDefault()));
  EXPECT_EQ(*ReadProfile(UserDefault().string()).updates.title, "mine");
  QString folder;
  ModalAnswers answers;
  // Records the starting folder if a file dialog comes up, then closes whatever appeared.
  answers.then([&folder](QWidget* Dialog) {
    if (auto* dialog = qobject_cast<QFileDialog*>(Dialog)) folder = dialog->directory().absolutePath();
    Dialog->close();
  });
  answers.start();
  Find<QAction>(window.get(), "actNewPDF")->trigger();
  ASSERT_TRUE(answers.allAnswered());
  // New profiles start in the folder of the user's default profile.
  EXPECT_EQ(folder, Q(UserDefault().parent_path()));
}

}  // namespace
}  // namespace folivane
