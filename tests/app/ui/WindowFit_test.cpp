// Both main windows open inside the available area of the screen they are given, with every
// button of what they show in view, every check box of the settings pages reachable by scrolling,
// and a source of 20,000 pages with a long title changing none of that. ctest runs these tests on
// several offscreen screens: the default one, 1024 x 700, 1600 x 1000 at scale 1 and 2, 1920 x 1080
// at scale 2 and 1366 x 768 at scale 1.5.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <filesystem>

#include "app/ui/TSettingsPages.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/TfrmSplit.h"
#include "tests/app/ScopedEnvironment.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/TestEnvironment.h"

namespace folivane {
namespace {

namespace fs = std::filesystem;

QString Q(const fs::path& Path) { return QString::fromStdString(Path.string()); }

std::string Text(const QRect& R) {
  return std::to_string(R.x()) + "," + std::to_string(R.y()) + " " + std::to_string(R.width()) + "x" +
         std::to_string(R.height());
}

std::string NameOf(const QWidget* Widget) {
  if (const auto* button = qobject_cast<const QAbstractButton*>(Widget))
    if (!button->text().isEmpty()) return "\"" + button->text().toStdString() + "\"";
  return Widget->objectName().toStdString();
}

// Shows Window as the program does (no size of the test's own) and checks that it lies inside
// the available area of its screen. Where the frame is not told (the screens ctest configures
// give none, as a window manager that frames a window only once it is shown), the window leaves
// room for a title bar of a line of text above it.
void ShowInsideTheScreen(QWidget& Window) {
  Window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
  const QRect area = Window.screen()->availableGeometry();
  // A window manager tells the frame after the window is shown; the window may move once then.
  EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(Window.frameGeometry()); }, 1000))
      << "window " << Text(Window.frameGeometry()) << " on the available area " << Text(area);
  if (Window.frameGeometry() == Window.geometry()) {
    EXPECT_GE(Window.geometry().top() - area.top(), Window.fontMetrics().height())
        << "window " << Text(Window.geometry()) << " on the available area " << Text(area);
  }
}

// Every button Window shows lies inside it, whole: not cut by the window's edge nor by a page
// scrolled aside.
void ExpectEveryShownButtonInView(QWidget& Window) {
  QApplication::processEvents();
  int seen = 0;
  for (QAbstractButton* button : Window.findChildren<QAbstractButton*>()) {
    if (!button->isVisible()) continue;
    const QRect inWindow(button->mapTo(&Window, QPoint(0, 0)), button->size());
    EXPECT_TRUE(Window.rect().contains(inWindow)) << NameOf(button) << " at " << Text(inWindow);
    EXPECT_EQ(button->visibleRegion(), QRegion(button->rect()))
        << NameOf(button) << " shows only " << Text(button->visibleRegion().boundingRect());
    ++seen;
  }
  EXPECT_GT(seen, 3);
}

// Shows every settings page of Window and checks that each check box on it lies inside the
// window once its page has scrolled to it.
void ExpectEveryCheckBoxReachable(QWidget& Window, TSettingsPages& Pages) {
  // The join window keeps its settings on a tab of their own.
  if (auto* tabs = Window.findChild<QTabWidget*>("PageControl")) tabs->setCurrentWidget(&Pages);
  int seen = 0;
  for (int page = 0; page < TSettingsPages::kSecurityPage + 1; ++page) {
    Pages.showPage(page);
    auto* notebook = Pages.findChild<QStackedWidget*>("Notebook");
    ASSERT_NE(notebook, nullptr);
    auto* area = qobject_cast<QScrollArea*>(notebook->currentWidget());
    ASSERT_NE(area, nullptr) << "page " << page << " does not scroll";
    for (QCheckBox* box : area->widget()->findChildren<QCheckBox*>()) {
      area->ensureWidgetVisible(box);
      QApplication::processEvents();
      const QRect inWindow(box->mapTo(&Window, QPoint(0, 0)), box->size());
      EXPECT_TRUE(Window.rect().contains(inWindow))
          << box->objectName().toStdString() << " on page " << page << " at " << Text(inWindow);
      const QRect inArea(box->mapTo(area->viewport(), QPoint(0, 0)), box->size());
      EXPECT_TRUE(area->viewport()->rect().contains(inArea)) << box->objectName().toStdString();
      ++seen;
    }
  }
  EXPECT_GT(seen, 5);
}

class WindowFitTest : public ::testing::Test {
 protected:
  WindowFitTest()
      : FHome("HOME", FDir.Path().string()), FConfig("XDG_CONFIG_HOME", (FDir / "config").string()) {
    fs::create_directories(FDir / "program");
  }
  testenv::ScratchDir FDir;
  testing::ScopedEnvironment FHome, FConfig;
};

TEST_F(WindowFitTest, TheJoinWindowOpensInsideTheScreen) {
  TfrmMain window(Q(FDir / "program"));
  ShowInsideTheScreen(window);
  ExpectEveryShownButtonInView(window);
  // Not one of the toolbar's commands folded away behind its extension button.
  auto* toolbar = window.findChild<QToolBar*>("ToolBar");
  ASSERT_NE(toolbar, nullptr);
  for (QAction* action : toolbar->actions())
    EXPECT_TRUE(toolbar->widgetForAction(action)->isVisible()) << action->text().toStdString();
  ExpectEveryCheckBoxReachable(window, *window.settings());
}

// The about panel floats over the list with its OK in view, also in the smallest window the user
// can make.
TEST_F(WindowFitTest, TheAboutPanelKeepsItsOkInView) {
  TfrmMain window(Q(FDir / "program"));
  ShowInsideTheScreen(window);
  for (bool smallest : {false, true}) {
    SCOPED_TRACE(smallest ? "the smallest window" : "the window as opened");
    if (smallest) window.resize(window.minimumSizeHint());
    window.findChild<QAction*>("actAbout")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(window.aboutPanel()->isVisible());
    EXPECT_TRUE(window.rect().contains(window.aboutPanel()->geometry()))
        << Text(window.aboutPanel()->geometry()) << " in " << Text(window.rect());
    auto* ok = window.aboutPanel()->findChild<QAbstractButton*>("btnAboutOK");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->visibleRegion(), QRegion(ok->rect())) << Text(ok->visibleRegion().boundingRect());
    window.aboutPanel()->hide();
  }
}

TEST_F(WindowFitTest, TheSplitWindowOpensInsideTheScreen) {
  TfrmSplit window(Q(FDir / "program"));
  ShowInsideTheScreen(window);
  ExpectEveryShownButtonInView(window);
  ExpectEveryCheckBoxReachable(window, *window.settings());
  // Shown again after the user made it larger than the screen: inside again.
  window.hide();
  window.resize(window.screen()->availableGeometry().size() * 2);
  ShowInsideTheScreen(window);
}

// The page boxes take any page count; the source's long title is shortened, not widening the page.
TEST_F(WindowFitTest, ALongSourceKeepsTheSplitControlsInView) {
  REQUIRE_FIXTURE_TOOLS();
  const std::string title(300, 'T');
  pdffixture::WritePdf({.name = "Long", .pages = 20000, .compress = true, .title = title}, FDir / "long.pdf");
  TfrmSplit window(Q(FDir / "program"));
  ShowInsideTheScreen(window);
  const QSize before = window.size();
  window.openSource(Q(FDir / "long.pdf"));
  EXPECT_EQ(window.findChild<QLabel*>("lblpdfTitle")->text().toStdString(), "Title:  " + title);
  EXPECT_EQ(window.size(), before);
  ExpectEveryShownButtonInView(window);
  for (const char* name : {"edtEveryPage", "edtFrom", "edtTo", "edtFrom2", "edtTo2"}) {
    auto* spin = window.findChild<QSpinBox*>(name);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->maximum(), 20000) << name;
    spin->setValue(spin->maximum());
    QApplication::processEvents();
    // The whole number shows in the box.
    auto* edit = spin->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text())) << name;
    EXPECT_EQ(spin->visibleRegion(), QRegion(spin->rect())) << name;
  }
}

TEST_F(WindowFitTest, ALargeFontKeepsTheSampleItsHeight) {
  TfrmMain window(Q(FDir / "program"));
  SettingsValues v = window.settings()->values();
  auto* sample = window.findChild<QWidget*>("lblSample");
  ASSERT_NE(sample, nullptr);
  v.font.size = 200;
  window.settings()->setValues(v);
  ShowInsideTheScreen(window);
  EXPECT_GE(sample->fontMetrics().height(), 100);
  EXPECT_LE(sample->height(), 4 * window.fontMetrics().height());
}

}  // namespace
}  // namespace folivane
