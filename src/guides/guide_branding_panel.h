#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class StepGuideRecorder;

// What the exports print around the steps of the open guide: brand, author, introduction,
// logo and whether the creation date shows.
class GuideBrandingPanel final : public QWidget {
    Q_OBJECT
public:
    explicit GuideBrandingPanel(StepGuideRecorder& recorder, QWidget* parent = nullptr);

    QLineEdit* brandField() const { return brand_; }
    QLineEdit* authorField() const { return author_; }
    QLineEdit* introductionField() const { return introduction_; }
    QPushButton* chooseLogoButton() const { return chooseLogo_; }
    QPushButton* removeLogoButton() const { return removeLogo_; }
    QCheckBox* showDateToggle() const { return showDate_; }
    QLabel* createdLabel() const { return created_; }

private:
    void refresh();

    StepGuideRecorder& recorder_;
    QLineEdit* brand_;
    QLineEdit* author_;
    QLineEdit* introduction_;
    QPushButton* chooseLogo_;
    QPushButton* removeLogo_;
    QCheckBox* showDate_;
    QLabel* created_;
};
