#pragma once

#include "model/capture_branding.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class EditorActionStyle;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// Reads the watermark being edited and writes a whole new record in its place.
struct BrandingBinding {
    std::function<CaptureBranding()> get;
    std::function<void(const CaptureBranding&)> set;
};

// The content of the editor's Branding popover: the watermark switched on or off, its text
// or logo, colour, place, size, opacity and margin. It keeps no copy of the record: every
// control shows what `value` reads and writes one changed field through it (Reset writes the
// default record). Refreshing updates the controls in place, so a drag or typing goes on.
class ScreenshotBrandingControls final : public QWidget {
    Q_OBJECT
public:
    // Asks for one PNG or JPEG file; nothing when the user cancelled.
    using LogoChooser = std::function<std::optional<QString>(QWidget* parent)>;

    static constexpr int brandNameCharacters = 120;
    // Slider steps per unit of a fraction, so the sliders move smoothly.
    static constexpr int sliderScale = 10000;

    // `onError` hears the sentence of a logo that could not be imported.
    ScreenshotBrandingControls(BrandingBinding value, std::function<void(const QString&)> onError,
                               QWidget* parent = nullptr);

    // The titles of the nine places, row by row from the top left.
    static QStringList positions();

    // Shows the record as `value` reads it now. Writes nothing.
    void refresh();
    void setLogoChooser(LogoChooser chooser) { chooseFile_ = std::move(chooser); }

private:
    struct SliderRow {
        double CaptureBranding::*field;
        QSlider* slider;
        QLabel* value;
    };

    void write(const std::function<void(CaptureBranding&)>& change);
    void addSliderRow(QWidget* parent, const QString& title, const char* objectName, double CaptureBranding::*field,
                      double low, double high);
    void editName(const QString& typed);
    void chooseLogo();
    void importLogo(const QString& file);

    BrandingBinding value_;
    std::function<void(const QString&)> onError_;
    LogoChooser chooseFile_;
    EditorActionStyle* plainStyle_;
    EditorActionStyle* chosenStyle_;
    QCheckBox* enabled_;
    QWidget* details_;
    QPushButton* textMode_;
    QPushButton* logoMode_;
    QWidget* logoGroup_;
    QPushButton* chooseLogo_;
    QPushButton* removeLogo_;
    QLabel* logoNote_;
    QWidget* textGroup_;
    QLineEdit* name_;
    QComboBox* color_;
    QComboBox* position_;
    QList<SliderRow> sliders_;
};
