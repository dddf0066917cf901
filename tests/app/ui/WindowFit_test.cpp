// Both main windows fit a 1024 x 700 screen, and every check box of the settings pages can be
// scrolled into view there. ctest runs these tests once more at QT_SCALE_FACTOR=2, where the
// same logical size stands for a 2048 x 1400 screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <filesystem>

#include "app/ui/TSettingsPages.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/TfrmSplit.h"
#include "tests/app/ScopedEnvironment.h"
#include "tests/support/TestEnvironment.h"

namespace folivane {
namespace {

namespace fs = std::filesystem;

constexpr QSize kScreen(1024, 700);

QString Q(const fs::path& Path) { return QString::fromStdString(Path.string()); }

// Shows every settings page of Window at the screen's size and checks that each check box on it
// lies inside the window once its page has scrolled to it.
void ExpectEveryCheckBoxReachable(QWidget& Window, TSettingsPages& Pages) {
  Window.resize(kScreen);
  Window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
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
      EXPECT_TRUE(Window.rect().contains(inWindow)) << box->objectName().toStdString() << " on page " << page
                                                    << " at " << inWindow.x() << "," << inWindow.y();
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

TEST_F(WindowFitTest, TheJoinWindowFitsASmallScreen) {
  TfrmMain window(Q(FDir / "program"));
  const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
  EXPECT_LE(least.width(), kScreen.width());
  EXPECT_LE(least.height(), kScreen.height());
  ExpectEveryCheckBoxReachable(window, *window.settings());
}

TEST_F(WindowFitTest, TheSplitWindowFitsASmallScreen) {
  TfrmSplit window(Q(FDir / "program"));
  const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
  EXPECT_LE(least.width(), kScreen.width());
  EXPECT_LE(least.height(), kScreen.height());
  ExpectEveryCheckBoxReachable(window, *window.settings());
}

TEST_F(WindowFitTest, ALargeFontKeepsTheSampleItsHeight) {
  TfrmMain window(Q(FDir / "program"));
  SettingsValues v = window.settings()->values();
  auto* sample = window.findChild<QWidget*>("lblSample");
  ASSERT_NE(sample, nullptr);
  v.font.size = 200;
  window.settings()->setValues(v);
  window.resize(kScreen);
  window.show();
  QApplication::processEvents();
  EXPECT_GE(sample->fontMetrics().height(), 100);
  EXPECT_LE(sample->height(), 4 * window.fontMetrics().height());
}

}  // namespace
}  // namespace folivane
