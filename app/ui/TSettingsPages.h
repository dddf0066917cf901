#pragma once
// The settings pages of a main window: a navigator of links and a notebook whose first page the
// window gives (its welcome or source page), followed by the general, watermark and security
// pages. The controls are the store of the window's settings; the window's profile (its path and
// whether one is open) lives here too, with the profile commands. Each window has its own.
#include <QByteArray>
#include <QFont>
#include <QWidget>

#include "app/core/SettingsValues.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;

namespace folivane {

struct ProfileUpdates;

class TSettingsPages : public QWidget {
  Q_OBJECT

 public:
  // FirstPage becomes page 0, reached through the link FirstLinkText.
  TSettingsPages(QWidget* FirstPage, const QString& FirstLinkText, QWidget* Parent = nullptr);

  enum Page { kFirstPage = 0, kGeneralPage = 1, kWatermarkPage = 2, kSecurityPage = 3 };
  void showPage(int Index);
  int currentPage() const;
  // The links to the settings pages are usable only while a profile is open (the join window),
  // or always (the split window, the default).
  void setLinksNeedProfile(bool On);

  // Every control's value, the repeat passwords included.
  SettingsValues values() const;
  // Sets every control in the order profiles hold them; their change handlers run, and then the
  // enabling rules and the preview.
  void setValues(const SettingsValues& Values);
  // The defaults of a new profile.
  void resetSettings();

  double offsetLeftInches() const { return FOffsetLeftInches; }
  double offsetTopInches() const { return FOffsetTopInches; }
  // The watermark picture as JPEG data; empty when there is none.
  const QByteArray& watermarkImage() const { return FWatermarkImage; }
  // Reads the picture of FileName into the watermark picture (empty when it gives none).
  void loadWatermarkImage(const QString& FileName);
  // The watermark font as a Qt font (name, size, style) and its colour.
  QFont sampleFont() const;
  QImage previewImage() const;

  // Profiles.
  const QString& profilePath() const { return FProfilePath; }
  bool projectValid() const { return FProjectValid; }
  // Makes an existing profile the current one; false (with a message for a file that is not a
  // profile) when nothing changed.
  bool openProfile(const QString& FileName);
  // Opens "default.xml" from the user's configuration folder, else from the program's folder.
  void openDefaultProfile();
  // The page a newly opened or made profile shows: the general settings in the join window, the
  // window's own first page in the split window.
  void setProfilePage(int Page) { FProfilePage = Page; }
  // The program's folder, whose delivered "default.xml" is never written over.
  void setProgramFolder(const QString& Folder) { FProgramFolder = Folder; }
  // The profile commands, with their dialogs and messages.
  void newProfile();
  void openProfileWithDialog();
  void saveProfile();
  void saveProfileAs();
  bool canSaveProfile() const;
  bool canSaveProfileAs() const;

  // The default output folder: "Folivane" in the user's documents folder, with a trailing "/".
  static QString defaultOutputFolder();

 signals:
  // A profile was opened or made: the window follows (enables its source controls).
  void profileOpened();
  // The save path was chosen with its button.
  void savePathChosen();
  // The save path's text changed (typed, chosen, or from a profile).
  void savePathChanged();

 private:
  QWidget* makeGeneralPage();
  QWidget* makeWatermarkPage();
  QWidget* makeSecurityPage();
  QToolButton* addLink(const QString& Text, int Page);
  void setBoldLink(int Page);
  void updateLinks();
  void applyProfileUpdates(const ProfileUpdates& Updates);
  void runEnablingRules();
  bool writeProfile(const QString& FileName);
  QString askProfileSaveName(bool NewProfile);
  QString profileDialogFolder(bool NewProfile) const;
  QString programFolder() const;
  void applyFontToSample();

  // Handlers.
  void onAddInfoClicked();
  void onAddWatermarkClicked();
  void onTextWatermarkClicked();
  void onImageWatermarkClicked();
  void onEnabledPasswordClicked();
  void onOpenPasswordClicked();
  void onRequirePermissionClicked();
  void onUnitsChanged();
  void onLeftChanged();
  void onTopChanged();
  void onChooseSavePath();
  void onChooseFont();
  void onChooseImage();
  void repaintPreview();

  QStackedWidget* FNotebook = nullptr;
  QList<QToolButton*> FLinks;
  int FBoldLink = -1;
  bool FLinksNeedProfile = false;

  QLineEdit *edtTitle, *edtSubject, *edtAuthor, *edtKeywords, *edtSavePath;
  QComboBox* cmbSamename;
  QCheckBox *chkSuccOpenFolder, *chkAddInfo;
  QRadioButton *rdTextWatermark, *rdImageWatermark;
  QLineEdit *edtTextContent, *edtImagePath;
  QPushButton *btnFonts, *btnImagePath;
  QLabel* lblSample;
  QSpinBox *edtOpacity, *edtRotation;
  QComboBox* cmbUnits;
  QDoubleSpinBox *seLeft, *seTop;
  QLabel *lblleftunits, *lbltopunits, *ImageWatermarks;
  QCheckBox* chkAddWatermark;
  QCheckBox *chkOpenPassword, *chkRequirePermission, *chkEnabledcopy, *chkEnabledPrintDoc,
      *chkEnabledPassword;
  QLineEdit *edtOpenPassword, *edtRepeatPassword, *edtPermissionpass, *edtRepeatpermission;
  QRadioButton *rdEncryptNone, *rdAES, *rdARC;

  WatermarkFont FFont;
  double FOffsetLeftInches = 0;
  double FOffsetTopInches = 0;
  QByteArray FWatermarkImage;
  bool FQuietPreview = false;
  QString FProfilePath;
  QString FProgramFolder;
  int FProfilePage = kGeneralPage;
  bool FProjectValid = false;
};

}  // namespace folivane
