/*
 * Builds a settings area of a window: a navigator of links beside a stack of four scrolled pages
 * (one supplied by the caller, then general, watermark and security), and moves every setting
 * between those widgets and a SettingsValues record. values() reads all controls; setValues()
 * writes them with the preview held off, then reruns the enabling rules and paints the preview
 * once. The watermark offsets are kept in inches in FOffsetLeftInches and FOffsetTopInches, while
 * the spin boxes show them in the chosen unit. Profiles are read, written and named through the
 * core profile functions, with the current file in FProfilePath and its existence in
 * FProjectValid, which decides whether the links can be used.
 */
#include "app/ui/TSettingsPages.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/core/OffsetUnits.h"
#include "app/core/OutputNaming.h"
#include "app/core/ProfileFile.h"
#include "app/core/ProfilePlaces.h"
#include "app/ui/FontDialogFace.h"
#include "app/ui/WatermarkImage.h"
#include "app/ui/WatermarkPreview.h"
#include "app/wrapper/WatermarkFontPlan.h"

namespace folivane {
namespace {

constexpr const char* kProfileFilter = "Converter Profile | *.xml";

// Converters between Qt strings and the std::string the core functions take.
std::string Std(const QString& Text) { return Text.toStdString(); }
QString Qt_(const std::string& Text) { return QString::fromStdString(Text); }

// Unpacks a colour stored with red in the low byte, green in the next and blue in the third:
// 0x0000FF gives (255, 0, 0). WindowsColorOf packs it back the same way, so the two round-trip any
// RGB value; alpha is dropped.
QColor ColorOf(int WindowsColor) {
  return QColor(WindowsColor & 0xFF, (WindowsColor >> 8) & 0xFF, (WindowsColor >> 16) & 0xFF);
}
int WindowsColorOf(const QColor& Color) { return Color.red() | (Color.green() << 8) | (Color.blue() << 16); }

// A radio button set or cleared alone: clearing the checked button of a group is allowed here.
void SetRadio(QRadioButton* Button, bool Checked) {
  // An auto-exclusive button that is checked refuses setChecked(false), so exclusivity is switched
  // off around the change. This lets setValues leave every button of a group clear when the
  // profile names none of them.
  if (Button->isChecked() == Checked) return;
  Button->setAutoExclusive(false);
  Button->setChecked(Checked);
  Button->setAutoExclusive(true);
}

// Sets the object name and returns the same widget, so the page builders can create, name and
// store a control in one expression.
template <typename T>
T* Named(T* Widget, const char* Name) {
  Widget->setObjectName(Name);
  return Widget;
}

QLineEdit* PasswordEdit(const char* Name) {
  auto* edit = Named(new QLineEdit, Name);
  edit->setEchoMode(QLineEdit::Password);
  return edit;
}

// The area is named after its page plus "Scroll"; with a resizable widget the page fills the area
// when there is room, and scroll bars appear only when the area is smaller than the page.
QScrollArea* Scrolled(QWidget* Page) {
  auto* area = new QScrollArea;
  area->setObjectName(Page->objectName() + "Scroll");
  area->setWidget(Page);
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  return area;
}

// Only a name with no suffix at all gets ".xml": "office" becomes "office.xml", while "office.v2"
// stays as it is because QFileInfo takes "v2" as its suffix.
QString WithXml(const QString& Name) { return QFileInfo(Name).suffix().isEmpty() ? Name + ".xml" : Name; }

}  // namespace

TSettingsPages::TSettingsPages(QWidget* FirstPage, const QString& FirstLinkText, QWidget* Parent)
    : QWidget(Parent) {
  auto* layout = new QHBoxLayout(this);
  auto* navigator = Named(new QGroupBox("Navigator"), "Navigator");
  auto* links = new QVBoxLayout(navigator);
  layout->addWidget(navigator);
  FNotebook = Named(new QStackedWidget, "Notebook");
  layout->addWidget(FNotebook, 1);

  // Every page scrolls where the window is smaller than the page (small screens, large scaling).
  for (QWidget* page : {FirstPage, makeGeneralPage(), makeWatermarkPage(), makeSecurityPage()})
    FNotebook->addWidget(Scrolled(page));
  // Links are added in page order, so FLinks[k] belongs to page k; setBoldLink, updateLinks and
  // showPage all index by page number and rely on this.
  links->addWidget(addLink(FirstLinkText, kFirstPage));
  links->addWidget(addLink("General Settings", kGeneralPage));
  links->addWidget(addLink("Watermark Settings", kWatermarkPage));
  links->addWidget(addLink("Security Settings", kSecurityPage));
  links->addStretch(1);
  connect(FNotebook, &QStackedWidget::currentChanged, this, [this](int Index) {
    if (Index == kWatermarkPage) repaintPreview();
  });
  // The sample starts from the initial FFont, and the rules disable controls to match the check
  // boxes' initial state.
  applyFontToSample();
  runEnablingRules();
}

QToolButton* TSettingsPages::addLink(const QString& Text, int Page) {
  auto* link = new QToolButton;
  link->setText(Text);
  link->setAutoRaise(true);
  link->setCursor(Qt::PointingHandCursor);
  // Named after the page index, so the watermark link is "link" followed by kWatermarkPage's
  // value.
  link->setObjectName(QString("link%1").arg(Page));
  connect(link, &QToolButton::clicked, this, [this, Page] { showPage(Page); });
  FLinks.append(link);
  return link;
}

// Every link is bold only when its index equals Page; a Page outside the list leaves all of them
// plain.
void TSettingsPages::setBoldLink(int Page) {
  for (int k = 0; k < FLinks.size(); ++k) {
    QFont font = FLinks[k]->font();
    font.setBold(k == Page);
    FLinks[k]->setFont(font);
  }
  FBoldLink = Page;
}

void TSettingsPages::setLinksNeedProfile(bool On) {
  FLinksNeedProfile = On;
  updateLinks();
}

// Links from kGeneralPage on are enabled unless FLinksNeedProfile is set and no profile file
// exists (FProjectValid false).
void TSettingsPages::updateLinks() {
  // The first page's link leads to no setting: it stays usable.
  for (int k = kGeneralPage; k < FLinks.size(); ++k)
    FLinks[k]->setEnabled(!FLinksNeedProfile || FProjectValid);
}

void TSettingsPages::showPage(int Index) {
  // An index outside the stack is ignored, so neither the page shown nor the bold link changes.
  if (Index < 0 || Index >= FNotebook->count()) return;
  FNotebook->setCurrentIndex(Index);
  setBoldLink(Index);
}

int TSettingsPages::currentPage() const { return FNotebook->currentIndex(); }

QWidget* TSettingsPages::makeGeneralPage() {
  auto* page = Named(new QWidget, "GeneralPage");
  auto* layout = new QVBoxLayout(page);
  auto* header = new QLabel("<b>General Settings</b><br>General settings for PDF");
  layout->addWidget(header);

  auto* info = new QGroupBox("Information");
  auto* infoLayout = new QFormLayout(info);
  infoLayout->addRow("Title:", edtTitle = Named(new QLineEdit, "edtTitle"));
  infoLayout->addRow("Subject:", edtSubject = Named(new QLineEdit, "edtSubject"));
  infoLayout->addRow("Author:", edtAuthor = Named(new QLineEdit, "edtAuthor"));
  infoLayout->addRow("Keywords:", edtKeywords = Named(new QLineEdit, "edtKeywords"));
  layout->addWidget(info);

  auto* output = new QGroupBox("Output Path");
  auto* outputLayout = new QFormLayout(output);
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(edtSavePath = Named(new QLineEdit, "edtSavePath"), 1);
  auto* pathButton = Named(new QPushButton("..."), "btnSavePath");
  pathRow->addWidget(pathButton);
  outputLayout->addRow("SavePath:", pathRow);
  outputLayout->addRow("When filename exist:", cmbSamename = Named(new QComboBox, "cmbSamename"));
  // The items follow kSameNameModeTexts in order, so the combo index is the mode number values()
  // stores.
  for (std::string_view text : kSameNameModeTexts)
    cmbSamename->addItem(QString::fromUtf8(text.data(), text.size()));
  // Nothing selected until setValues picks a mode.
  cmbSamename->setCurrentIndex(-1);
  outputLayout->addRow(
      chkSuccOpenFolder =
          Named(new QCheckBox("Open the directory when conversion completes"), "chkSuccOpenFolder"));
  layout->addWidget(output);
  layout->addWidget(chkAddInfo = Named(new QCheckBox("Add Information to the Document"), "chkAddInfo"));
  layout->addStretch(1);

  connect(pathButton, &QPushButton::clicked, this, &TSettingsPages::onChooseSavePath);
  // Fires on typing and on setValues alike.
  connect(edtSavePath, &QLineEdit::textChanged, this, &TSettingsPages::savePathChanged);
  // clicked, not toggled: only the user's clicks run the rule here, and setValues reruns all rules
  // itself after its programmatic setChecked calls.
  connect(chkAddInfo, &QCheckBox::clicked, this, &TSettingsPages::onAddInfoClicked);
  return page;
}

QWidget* TSettingsPages::makeWatermarkPage() {
  auto* page = Named(new QWidget, "WatermarkPage");
  auto* layout = new QGridLayout(page);
  layout->addWidget(new QLabel("<b>Watermark Settings</b><br>Watermark settings for PDF"), 0, 0, 1, 2);

  auto* kind = new QWidget;
  auto* kindLayout = new QFormLayout(kind);
  kindLayout->addRow(rdTextWatermark = Named(new QRadioButton("Text Watermarks"), "rdTextWatermark"));
  kindLayout->addRow("Content:", edtTextContent = Named(new QLineEdit, "edtTextContent"));
  auto* fontRow = new QHBoxLayout;
  fontRow->addWidget(btnFonts = Named(new QPushButton("Font..."), "btnFonts"));
  fontRow->addWidget(lblSample = Named(new QLabel("Sample"), "lblSample"), 1);
  // The sample shows the chosen font at its size but keeps its place: a large font is cut, not
  // pushing the page beyond the window.
  lblSample->setFixedHeight(2 * lblSample->fontMetrics().height());
  // Ignored width keeps long sample text from widening the row.
  lblSample->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  kindLayout->addRow(fontRow);
  kindLayout->addRow(rdImageWatermark = Named(new QRadioButton("Image Watermarks"), "rdImageWatermark"));
  auto* imageRow = new QHBoxLayout;
  imageRow->addWidget(edtImagePath = Named(new QLineEdit, "edtImagePath"), 1);
  imageRow->addWidget(btnImagePath = Named(new QPushButton("..."), "btnImagePath"));
  kindLayout->addRow("Path:", imageRow);
  layout->addWidget(kind, 1, 0);

  auto* misc = new QGroupBox("Miscellaneous");
  auto* miscLayout = new QGridLayout(misc);
  miscLayout->addWidget(new QLabel("Opacity:"), 0, 0);
  miscLayout->addWidget(edtOpacity = Named(new QSpinBox, "edtOpacity"), 0, 1);
  edtOpacity->setRange(kOpacityMin, kOpacityMax);
  edtOpacity->setValue(100);
  miscLayout->addWidget(new QLabel("%"), 0, 2);
  miscLayout->addWidget(new QLabel("Rotation:"), 1, 0);
  miscLayout->addWidget(edtRotation = Named(new QSpinBox, "edtRotation"), 1, 1);
  edtRotation->setRange(kRotationMin, kRotationMax);
  miscLayout->addWidget(new QLabel("-90 ~ 90"), 1, 2);
  layout->addWidget(misc, 2, 0);

  auto* offsets = new QGroupBox("Offsets");
  auto* offsetLayout = new QGridLayout(offsets);
  offsetLayout->addWidget(new QLabel("Units:"), 0, 0);
  offsetLayout->addWidget(cmbUnits = Named(new QComboBox, "cmbUnits"), 0, 1, 1, 2);
  // The combo index is the unit number passed to OffsetMaximum, OffsetToInches and
  // OffsetFromInches.
  for (std::string_view name : kUnitLongNames) cmbUnits->addItem(QString::fromUtf8(name.data(), name.size()));
  // With no unit selected, onUnitsChanged returns early and the offset handlers do not update the
  // inch values.
  cmbUnits->setCurrentIndex(-1);
  offsetLayout->addWidget(new QLabel("Left:"), 1, 0);
  offsetLayout->addWidget(seLeft = Named(new QDoubleSpinBox, "seLeft"), 1, 1);
  offsetLayout->addWidget(lblleftunits = Named(new QLabel("mm"), "lblleftunits"), 1, 2);
  offsetLayout->addWidget(new QLabel("Top:"), 2, 0);
  offsetLayout->addWidget(seTop = Named(new QDoubleSpinBox, "seTop"), 2, 1);
  offsetLayout->addWidget(lbltopunits = Named(new QLabel("mm"), "lbltopunits"), 2, 2);
  for (QDoubleSpinBox* spin : {seLeft, seTop}) {
    spin->setDecimals(2);
    spin->setSingleStep(1);
    // Until a unit is chosen both boxes use the millimetre maximum for the page height;
    // onUnitsChanged later gives Left the width's maximum and Top the height's in the chosen unit.
    spin->setRange(0, OffsetMaximum(kPageHeightInches, kUnitMillimeters));
  }
  layout->addWidget(offsets, 3, 0);

  auto* preview = new QGroupBox("Preview");
  auto* previewLayout = new QVBoxLayout(preview);
  previewLayout->addWidget(ImageWatermarks = Named(new QLabel, "ImageWatermarks"));
  // The preview is drawn at exactly this label size by previewImage.
  ImageWatermarks->setFixedSize(250, 300);
  layout->addWidget(preview, 1, 1, 3, 1);
  layout->addWidget(
      chkAddWatermark = Named(new QCheckBox("Add watermarks to the document"), "chkAddWatermark"), 4, 0, 1,
      2);

  // As on the general page, these rules run on user clicks only.
  connect(chkAddWatermark, &QCheckBox::clicked, this, &TSettingsPages::onAddWatermarkClicked);
  connect(rdTextWatermark, &QRadioButton::clicked, this, &TSettingsPages::onTextWatermarkClicked);
  connect(rdImageWatermark, &QRadioButton::clicked, this, &TSettingsPages::onImageWatermarkClicked);
  connect(btnFonts, &QPushButton::clicked, this, &TSettingsPages::onChooseFont);
  connect(btnImagePath, &QPushButton::clicked, this, &TSettingsPages::onChooseImage);
  connect(cmbUnits, &QComboBox::currentIndexChanged, this, &TSettingsPages::onUnitsChanged);
  connect(seLeft, &QDoubleSpinBox::valueChanged, this, &TSettingsPages::onLeftChanged);
  connect(seTop, &QDoubleSpinBox::valueChanged, this, &TSettingsPages::onTopChanged);
  // Each change of a watermark control repaints the preview unless setValues holds it off.
  connect(edtOpacity, &QSpinBox::valueChanged, this, &TSettingsPages::repaintPreview);
  connect(edtRotation, &QSpinBox::valueChanged, this, &TSettingsPages::repaintPreview);
  connect(edtTextContent, &QLineEdit::textChanged, this, &TSettingsPages::repaintPreview);
  connect(edtImagePath, &QLineEdit::textChanged, this, &TSettingsPages::repaintPreview);
  return page;
}

QWidget* TSettingsPages::makeSecurityPage() {
  auto* page = Named(new QWidget, "SecurityPage");
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel("<b>Security Settings</b><br>Security settings for PDF"));

  auto* password = new QGroupBox("Password");
  auto* passwordLayout = new QFormLayout(password);
  passwordLayout->addRow(chkOpenPassword =
                             Named(new QCheckBox("Need password to open document"), "chkOpenPassword"));
  passwordLayout->addRow("Enter password:", edtOpenPassword = PasswordEdit("edtOpenPassword"));
  passwordLayout->addRow("Repeat password:", edtRepeatPassword = PasswordEdit("edtRepeatPassword"));
  layout->addWidget(password);

  auto* permission = new QGroupBox("Permission");
  auto* permissionLayout = new QFormLayout(permission);
  permissionLayout->addRow(
      chkRequirePermission = Named(new QCheckBox("Need password to edit document"), "chkRequirePermission"));
  permissionLayout->addRow("Enter password:", edtPermissionpass = PasswordEdit("edtPermissionpass"));
  permissionLayout->addRow("Repeat password:", edtRepeatpermission = PasswordEdit("edtRepeatpermission"));
  permissionLayout->addRow(
      chkEnabledcopy =
          Named(new QCheckBox("Enable copying of text, image and other context"), "chkEnabledcopy"));
  permissionLayout->addRow(chkEnabledPrintDoc =
                               Named(new QCheckBox("Enable printing the document"), "chkEnabledPrintDoc"));
  layout->addWidget(permission);

  auto* algorithm = new QGroupBox("Algorithm");
  auto* algorithmLayout = new QVBoxLayout(algorithm);
  algorithmLayout->addWidget(new QLabel("Encryption Algorithm"));
  // The three buttons map to kAlgorithm40Bit, kAlgorithmAES128 and kAlgorithmRC4128, in that
  // order, in values() and setValues().
  algorithmLayout->addWidget(rdEncryptNone = Named(new QRadioButton("40-bit "), "rdEncryptNone"));
  algorithmLayout->addWidget(rdAES = Named(new QRadioButton("128-bit AES"), "rdAES"));
  algorithmLayout->addWidget(rdARC = Named(new QRadioButton("128-bit ARC-FOUR"), "rdARC"));
  layout->addWidget(algorithm);
  layout->addWidget(chkEnabledPassword =
                        Named(new QCheckBox("Enabled Password Encryption"), "chkEnabledPassword"));
  layout->addStretch(1);

  connect(chkEnabledPassword, &QCheckBox::clicked, this, &TSettingsPages::onEnabledPasswordClicked);
  connect(chkOpenPassword, &QCheckBox::clicked, this, &TSettingsPages::onOpenPasswordClicked);
  connect(chkRequirePermission, &QCheckBox::clicked, this, &TSettingsPages::onRequirePermissionClicked);
  return page;
}

SettingsValues TSettingsPages::values() const {
  SettingsValues v;
  v.savePath = Std(edtSavePath->text());
  v.sameNameMode = cmbSamename->currentIndex();
  v.openFolderWhenDone = chkSuccOpenFolder->isChecked();
  v.addInfo = chkAddInfo->isChecked();
  v.title = Std(edtTitle->text());
  v.subject = Std(edtSubject->text());
  v.author = Std(edtAuthor->text());
  v.keywords = Std(edtKeywords->text());
  v.addWatermark = chkAddWatermark->isChecked();
  v.textWatermark = rdTextWatermark->isChecked();
  v.imageWatermark = rdImageWatermark->isChecked();
  v.watermarkText = Std(edtTextContent->text());
  v.font = FFont;
  v.imagePath = Std(edtImagePath->text());
  v.opacity = edtOpacity->value();
  v.rotation = edtRotation->value();
  v.offsetUnits = cmbUnits->currentIndex();
  v.offsetLeft = seLeft->value();
  v.offsetTop = seTop->value();
  v.enabledPassword = chkEnabledPassword->isChecked();
  v.requireOpenPassword = chkOpenPassword->isChecked();
  v.openPassword = Std(edtOpenPassword->text());
  v.repeatOpenPassword = Std(edtRepeatPassword->text());
  v.requirePermissionPassword = chkRequirePermission->isChecked();
  v.permissionPassword = Std(edtPermissionpass->text());
  v.repeatPermissionPassword = Std(edtRepeatpermission->text());
  v.enabledCopy = chkEnabledcopy->isChecked();
  v.enabledPrint = chkEnabledPrintDoc->isChecked();
  // -1 when no button is checked, which setValues produces when the stored algorithm matches none
  // of the three.
  v.algorithm = rdEncryptNone->isChecked() ? kAlgorithm40Bit
                : rdAES->isChecked()       ? kAlgorithmAES128
                : rdARC->isChecked()       ? kAlgorithmRC4128
                                           : -1;
  return v;
}

void TSettingsPages::setValues(const SettingsValues& v) {
  // Without this each control's change signal would repaint the preview; one repaint follows at
  // the end instead.
  FQuietPreview = true;
  edtSavePath->setText(Qt_(v.savePath));
  // A stored mode outside the combo's items leaves it empty rather than selecting a wrong entry.
  cmbSamename->setCurrentIndex(v.sameNameMode >= 0 && v.sameNameMode < cmbSamename->count() ? v.sameNameMode
                                                                                            : -1);
  chkSuccOpenFolder->setChecked(v.openFolderWhenDone);
  chkAddInfo->setChecked(v.addInfo);
  edtTitle->setText(Qt_(v.title));
  edtSubject->setText(Qt_(v.subject));
  edtAuthor->setText(Qt_(v.author));
  edtKeywords->setText(Qt_(v.keywords));
  chkAddWatermark->setChecked(v.addWatermark);
  // Both are set independently, so a profile with neither kind leaves both clear.
  SetRadio(rdTextWatermark, v.textWatermark);
  SetRadio(rdImageWatermark, v.imageWatermark);
  edtTextContent->setText(Qt_(v.watermarkText));
  FFont = v.font;
  applyFontToSample();
  edtImagePath->setText(Qt_(v.imagePath));
  edtOpacity->setValue(v.opacity);
  edtRotation->setValue(v.rotation);
  // The unit is set before the offsets: its change converts the old inch values into the new unit,
  // and only then are the stored numbers written over them in that unit.
  cmbUnits->setCurrentIndex(v.offsetUnits >= 0 && v.offsetUnits < cmbUnits->count() ? v.offsetUnits : -1);
  seLeft->setValue(v.offsetLeft);
  // Called directly because setValue emits nothing when the value is unchanged, yet the inch value
  // must still follow the new unit and number.
  onLeftChanged();
  seTop->setValue(v.offsetTop);
  onTopChanged();
  chkEnabledPassword->setChecked(v.enabledPassword);
  chkOpenPassword->setChecked(v.requireOpenPassword);
  edtOpenPassword->setText(Qt_(v.openPassword));
  edtRepeatPassword->setText(Qt_(v.repeatOpenPassword));
  chkRequirePermission->setChecked(v.requirePermissionPassword);
  edtPermissionpass->setText(Qt_(v.permissionPassword));
  edtRepeatpermission->setText(Qt_(v.repeatPermissionPassword));
  chkEnabledcopy->setChecked(v.enabledCopy);
  chkEnabledPrintDoc->setChecked(v.enabledPrint);
  SetRadio(rdEncryptNone, v.algorithm == kAlgorithm40Bit);
  SetRadio(rdAES, v.algorithm == kAlgorithmAES128);
  SetRadio(rdARC, v.algorithm == kAlgorithmRC4128);
  FQuietPreview = false;
  // setChecked emits no clicked signal, so the enabling rules are run here once for all controls.
  runEnablingRules();
  repaintPreview();
}

// The reset is computed from the current values and the default output folder, then written back
// through setValues.
void TSettingsPages::resetSettings() { setValues(ResetSettings(values(), Std(defaultOutputFolder()))); }

// onEnabledPasswordClicked in turn runs the open and permission rules, so all six rules take
// effect.
void TSettingsPages::runEnablingRules() {
  onAddInfoClicked();
  onAddWatermarkClicked();
  onEnabledPasswordClicked();
}

void TSettingsPages::onAddInfoClicked() {
  for (QLineEdit* edit : {edtTitle, edtSubject, edtAuthor, edtKeywords})
    edit->setEnabled(chkAddInfo->isChecked());
}

// Text controls need the box and the text kind, image controls the box and the image kind; the
// shared controls follow the box alone.
void TSettingsPages::onAddWatermarkClicked() {
  const bool w = chkAddWatermark->isChecked();
  rdTextWatermark->setEnabled(w);
  rdImageWatermark->setEnabled(w);
  edtTextContent->setEnabled(w && rdTextWatermark->isChecked());
  btnFonts->setEnabled(w && rdTextWatermark->isChecked());
  edtImagePath->setEnabled(w && rdImageWatermark->isChecked());
  btnImagePath->setEnabled(w && rdImageWatermark->isChecked());
  for (QWidget* control : std::initializer_list<QWidget*>{edtOpacity, edtRotation, cmbUnits, seLeft, seTop})
    control->setEnabled(w);
}

void TSettingsPages::onTextWatermarkClicked() {
  const bool text = rdTextWatermark->isChecked();
  edtTextContent->setEnabled(text);
  btnFonts->setEnabled(text);
  edtRotation->setEnabled(text);
  edtImagePath->setEnabled(!text);
  btnImagePath->setEnabled(!text);
  repaintPreview();
}

void TSettingsPages::onImageWatermarkClicked() {
  const bool picture = rdImageWatermark->isChecked();
  edtImagePath->setEnabled(picture);
  btnImagePath->setEnabled(picture);
  edtTextContent->setEnabled(!picture);
  btnFonts->setEnabled(!picture);
  // Turning to the text kind enables it again in onTextWatermarkClicked.
  edtRotation->setEnabled(!picture);  // the rotation turns text only
  repaintPreview();
}

void TSettingsPages::onEnabledPasswordClicked() {
  const bool e = chkEnabledPassword->isChecked();
  for (QWidget* control :
       std::initializer_list<QWidget*>{chkOpenPassword, chkRequirePermission, rdEncryptNone, rdAES, rdARC})
    control->setEnabled(e);
  // The sub-rules run so their fields follow both this box and their own.
  onOpenPasswordClicked();
  onRequirePermissionClicked();
}

void TSettingsPages::onOpenPasswordClicked() {
  // Both boxes must be checked; either one off disables the two password edits.
  const bool on = chkOpenPassword->isChecked() && chkEnabledPassword->isChecked();
  edtOpenPassword->setEnabled(on);
  edtRepeatPassword->setEnabled(on);
}

void TSettingsPages::onRequirePermissionClicked() {
  const bool on = chkRequirePermission->isChecked() && chkEnabledPassword->isChecked();
  for (QWidget* control : std::initializer_list<QWidget*>{edtPermissionpass, edtRepeatpermission,
                                                          chkEnabledcopy, chkEnabledPrintDoc})
    control->setEnabled(on);
}

void TSettingsPages::onUnitsChanged() {
  const int unit = cmbUnits->currentIndex();
  // -1 means no unit, so labels, ranges and values stay as they are.
  if (unit < 0) return;
  const QString shortName = QString::fromUtf8(kUnitShortNames[static_cast<size_t>(unit)].data(),
                                              kUnitShortNames[static_cast<size_t>(unit)].size());
  lblleftunits->setText(shortName);
  lbltopunits->setText(shortName);
  // The offsets in inches are the truth; the spin edits show them in the new unit.
  const double left = FOffsetLeftInches, top = FOffsetTopInches;
  {
    // Narrowing a range can clamp the value and emit valueChanged; blocked here so that number,
    // still in the old unit, is not taken as the new inch value.
    const QSignalBlocker blockLeft(seLeft), blockTop(seTop);
    seLeft->setRange(0, OffsetMaximum(kPageWidthInches, unit));
    seTop->setRange(0, OffsetMaximum(kPageHeightInches, unit));
  }
  // setValue emits valueChanged, so onLeftChanged converts the shown number back and rewrites the
  // inch value before repainting; zero offsets skip this.
  if (left != 0) seLeft->setValue(OffsetFromInches(left, unit));
  if (top != 0) seTop->setValue(OffsetFromInches(top, unit));
}

void TSettingsPages::onLeftChanged() {
  // Without a unit the inch value keeps its last value; the preview is still repainted.
  if (cmbUnits->currentIndex() >= 0)
    FOffsetLeftInches = OffsetToInches(seLeft->value(), cmbUnits->currentIndex());
  repaintPreview();
}

void TSettingsPages::onTopChanged() {
  if (cmbUnits->currentIndex() >= 0)
    FOffsetTopInches = OffsetToInches(seTop->value(), cmbUnits->currentIndex());
  repaintPreview();
}

QFont TSettingsPages::sampleFont() const {
  QFont font(Qt_(FFont.name));
  font.setPointSize(FFont.size);
  // Each style bit of FFont.style switches one font attribute independently.
  font.setBold(FFont.style & kFontBold);
  font.setItalic(FFont.style & kFontItalic);
  font.setUnderline(FFont.style & kFontUnderline);
  font.setStrikeOut(FFont.style & kFontStrikeOut);
  return font;
}

void TSettingsPages::applyFontToSample() {
  lblSample->setFont(sampleFont());
  QPalette palette = lblSample->palette();
  // The colour goes through the palette's WindowText, which a QLabel uses for its text.
  palette.setColor(QPalette::WindowText, ColorOf(FFont.color));
  lblSample->setPalette(palette);
}

QImage TSettingsPages::previewImage() const {
  PreviewInput input;
  input.addWatermark = chkAddWatermark->isChecked();
  input.textMode = rdTextWatermark->isChecked();
  input.imageMode = rdImageWatermark->isChecked();
  input.text = edtTextContent->text();
  input.font = sampleFont();
  input.color = ColorOf(FFont.color);
  input.opacity = edtOpacity->value();
  input.rotation = edtRotation->value();
  input.units = cmbUnits->currentIndex();
  input.left = seLeft->value();
  input.top = seTop->value();
  // True only when the path is not empty and names a regular file; a folder or missing file counts
  // as absent.
  input.imagePathExists = !edtImagePath->text().isEmpty() && QFileInfo(edtImagePath->text()).isFile();
  input.picture = FWatermarkImage;
  // The preview is drawn at the label's size (250 by 300).
  return DrawWatermarkPreview(input, ImageWatermarks->size());
}

void TSettingsPages::repaintPreview() {
  // Held off only while setValues writes the controls.
  if (FQuietPreview) return;
  ImageWatermarks->setPixmap(QPixmap::fromImage(previewImage()));
}

void TSettingsPages::loadWatermarkImage(const QString& FileName) {
  // The stored picture is replaced even when the name gives no image; the preview is repainted
  // straight away.
  FWatermarkImage = LoadWatermarkImage(FileName);
  repaintPreview();
}

void TSettingsPages::onChooseSavePath() {
  const QString folder = QFileDialog::getExistingDirectory(this, edtSavePath->text(), edtSavePath->text());
  // A cancelled dialog returns an empty string and keeps the old path; a chosen path is cut to
  // 4096 characters. savePathChosen is emitted either way.
  if (!folder.isEmpty()) edtSavePath->setText(folder.left(4096));
  emit savePathChosen();
}

void TSettingsPages::onChooseFont() {
  bool ok = false;
  // The dialog opens on the face derived from the profile's font rather than the plain QFont.
  const QFont shown = DialogFace(sampleFont());
  const QFont chosen = QFontDialog::getFont(&ok, shown, this, "Font", QFontDialog::ScalableFonts);
  if (ok) {
    const QString family = FamilyWithoutFoundry(chosen.family());
    // The face shown kept: the profile's weight and slant stay, also where the family has no face
    // of its own for them.
    const bool sameFace = chosen.family() == shown.family() && chosen.styleName() == shown.styleName();
    const bool bold = sameFace ? (FFont.style & kFontBold) != 0 : chosen.bold();
    const bool italic = sameFace ? (FFont.style & kFontItalic) != 0 : chosen.italic();
    // The check uses the weight and slant decided above, so a kept profile face is checked as the
    // profile has it.
    if (!WatermarkFaceAvailable(Std(family), bold, italic)) {
      QMessageBox::warning(this, "Font",
                           QString("The font \"%1\" cannot be used for watermarks.").arg(family));
    } else {
      // A cancelled colour dialog returns an invalid colour, which keeps FFont.color.
      const QColor color = QColorDialog::getColor(ColorOf(FFont.color), this, "Font colour");
      FFont.name = Std(family);
      // pointSize() is -1 for a font sized in pixels; the old size is kept then, and either way
      // the result is clamped to kFontSizeMin..kFontSizeMax.
      FFont.size =
          std::clamp(chosen.pointSize() > 0 ? chosen.pointSize() : FFont.size, kFontSizeMin, kFontSizeMax);
      FFont.style = (bold ? kFontBold : 0) | (italic ? kFontItalic : 0) |
                    (chosen.underline() ? kFontUnderline : 0) | (chosen.strikeOut() ? kFontStrikeOut : 0);
      if (color.isValid()) FFont.color = WindowsColorOf(color);
      applyFontToSample();
    }
  }
  // Repaints even when the dialog was cancelled or the font refused.
  repaintPreview();
}

void TSettingsPages::onChooseImage() {
  QFileDialog dialog(this, "Open Picture", QFileInfo(edtImagePath->text()).absolutePath(),
                     "Pictures (*.jpg *.bmp *.png);;All files (*)");
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString name = dialog.selectedFiles().first();
  // The file is refused only when the reader finds no format and cannot read it either.
  if (QImageReader(name).format().isEmpty() && !QImageReader(name).canRead()) return;
  edtImagePath->setText(name);
  loadWatermarkImage(name);
}

// Profiles.

QString TSettingsPages::defaultOutputFolder() {
  // Made when missing, so that a first start has a save folder to offer.
  const std::string documents = UserDocumentsFolder();
  const QString folder = Qt_(DefaultOutputFolder(documents));
  // With no documents folder known the path is returned without being created.
  if (!documents.empty()) QDir().mkpath(folder);
  return folder;
}

// The updates are applied onto the current values, so everything goes back to the controls in one
// setValues pass.
void TSettingsPages::applyProfileUpdates(const ProfileUpdates& Updates) {
  SettingsValues v = values();
  ApplyProfileUpdates(v, Updates, Std(defaultOutputFolder()));
  setValues(v);
  // A profile's picture is the one its path names.
  loadWatermarkImage(edtImagePath->text());
}

bool TSettingsPages::openProfile(const QString& FileName) {
  const ProfileReadResult read = ReadProfile(Std(FileName));
  // A missing file fails without a message; an unusable one warns and leaves every control
  // unchanged.
  if (read.status == ProfileStatus::Missing) return false;
  if (read.status == ProfileStatus::Unusable) {
    QMessageBox::warning(
        this, "Open Profile",
        QString("The file \"%1\" is not a profile or is damaged; nothing was changed.").arg(FileName));
    return false;
  }
  applyProfileUpdates(read.updates);
  FProfilePath = FileName;
  showPage(FProfilePage);
  // The links that need a profile depend on the file existing on disk.
  FProjectValid = QFileInfo::exists(FileName);
  updateLinks();
  runEnablingRules();
  emit profileOpened();
  return true;
}

void TSettingsPages::openDefaultProfile() {
  const std::string found = StartProfile(Std(programFolder()));
  // An empty result means no start profile was found, and the settings stay as they are.
  if (!found.empty()) openProfile(Qt_(found));
}

QString TSettingsPages::programFolder() const {
  // FProgramFolder, when set, replaces the executable's folder.
  return FProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath() : FProgramFolder;
}

QString TSettingsPages::profileDialogFolder(bool NewProfile) const {
  // New profiles and profiles whose folder is the program's own start in the user's folder.
  const QString config = Qt_(UserConfigFolder());
  // A save target other than the profile's own path means the profile would be written elsewhere,
  // so its folder is not offered as the start.
  if (NewProfile || FProfilePath.isEmpty() ||
      Qt_(ProfileSaveTarget(Std(FProfilePath), Std(programFolder()))) != FProfilePath) {
    if (!config.isEmpty()) QDir().mkpath(config);
    return config;
  }
  return QFileInfo(FProfilePath).absolutePath();
}

QString TSettingsPages::askProfileSaveName(bool NewProfile) {
  QFileDialog dialog(this, "Save Profile", profileDialogFolder(NewProfile), kProfileFilter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix("xml");
  // A cancelled dialog yields an empty name, which the callers treat as "do nothing".
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString name = dialog.selectedFiles().first();
  // WithXml adds the suffix when the dialog did not.
  return name.isEmpty() ? QString() : WithXml(name);
}

bool TSettingsPages::writeProfile(const QString& FileName) {
  switch (WriteProfile(Std(FileName), values())) {
    case ProfileWriteStatus::Written:
      return true;
    case ProfileWriteStatus::Unusable:
      QMessageBox::warning(
          this, "Save file",
          QString("The file \"%1\" is not a profile; it was not overwritten.").arg(FileName));
      return false;
    case ProfileWriteStatus::Failed:
      QMessageBox::warning(this, "Save file",
                           QString("The profile \"%1\" could not be written.").arg(FileName));
      return false;
  }
  // Reached only for a status outside the three handled cases.
  return false;
}

void TSettingsPages::newProfile() {
  const QString name = askProfileSaveName(true);
  if (name.isEmpty()) return;
  // The path is set before the reset and write, so the new profile becomes the current one even if
  // writing fails.
  FProfilePath = name;
  resetSettings();
  showPage(FProfilePage);
  writeProfile(name);
  // Taken from the disk after writing, so a failed write leaves the profile-dependent links
  // disabled when they need a profile.
  FProjectValid = QFileInfo::exists(name);
  updateLinks();
  emit profileOpened();
}

void TSettingsPages::openProfileWithDialog() {
  const QString name =
      QFileDialog::getOpenFileName(this, "Open Profile", profileDialogFolder(false), kProfileFilter);
  if (!name.isEmpty() && QFileInfo::exists(name)) openProfile(name);
}

// Save needs only a path; Save As needs that path to name an existing file.
bool TSettingsPages::canSaveProfile() const { return !FProfilePath.isEmpty(); }
bool TSettingsPages::canSaveProfileAs() const { return QFileInfo(FProfilePath).isFile(); }

void TSettingsPages::saveProfile() {
  if (FProfilePath.isEmpty()) return;
  // A profile in a place the user cannot write (an installed program's folder) is kept in the
  // user's configuration folder from now on.
  const QString target = Qt_(ProfileSaveTarget(Std(FProfilePath), Std(programFolder())));
  if (target.isEmpty()) {
    QMessageBox::warning(this, "Save file",
                         QString("The profile \"%1\" could not be written.").arg(FProfilePath));
    return;
  }
  // The path moves to the target only after a successful write, so later saves go there directly.
  if (writeProfile(target)) FProfilePath = target;
}

void TSettingsPages::saveProfileAs() {
  const QString name = askProfileSaveName(false);
  if (name.isEmpty()) return;
  // FProfilePath stays as it was; only a copy is written under the new name.
  if (writeProfile(name)) QMessageBox::information(this, "Save file", "File is saved successfully!");
}

}  // namespace folivane
