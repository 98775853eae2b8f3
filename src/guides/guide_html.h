#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <memory>

class MarkedSteps;
struct StepGuide;

// The page of renderGuideHTML in UTF-8 pieces, made one at a time and in order: the head, one
// piece for each step (its pictures drawn and encoded a few steps ahead on other threads),
// and the end, so a long guide is never held as one text. The guide must outlive this.
class GuideHtmlPieces {
public:
    explicit GuideHtmlPieces(const StepGuide& guide, const QLocale& locale = QLocale::system());
    ~GuideHtmlPieces();

    qsizetype count() const;
    // Piece `index`, asked for in order from 0. Throws KelvError when a step image cannot be
    // drawn or encoded.
    QByteArray piece(qsizetype index);

private:
    const StepGuide& guide_;
    QLocale locale_;
    std::unique_ptr<MarkedSteps> marked_;
};

// The guide as one self-contained HTML page: every image embedded as PNG data, no scripts,
// fonts or other files. Throws KelvError when a step image cannot be drawn or encoded.
QString renderGuideHTML(const StepGuide& guide, const QLocale& locale = QLocale::system());

// Text made safe for the page: &, <, > and double quotes become entities.
QString htmlEscaped(const QString& text);
