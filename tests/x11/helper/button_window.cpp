// A window of three labelled buttons in a process of its own, for the guide recording tests:
// an application that a guide's clicks land in. Placed at the point given as its arguments
// (x y); once on screen it prints each button's label and rectangle in global pixels, one per
// line as "label<TAB>x y w h", then "ready".
#include <QApplication>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("kelvoran-buttons"));
    const QPoint at = argc > 2 ? QPoint(QString(argv[1]).toInt(), QString(argv[2]).toInt()) : QPoint(700, 60);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Kelvoran buttons"));
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);
    QList<QPushButton*> buttons;
    for (const char* label : {"Open settings", "Save draft", "Send report"}) {
        auto* button = new QPushButton(QString::fromLatin1(label));
        button->setFixedSize(240, 64);
        column->addWidget(button);
        buttons.append(button);
    }
    window.move(at);
    window.show();

    QTimer::singleShot(0, &window, [&] {
        QTextStream out(stdout);
        for (QPushButton* b : std::as_const(buttons)) {
            const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
            out << b->text() << '\t' << r.x() << ' ' << r.y() << ' ' << r.width() << ' ' << r.height() << '\n';
        }
        out << "ready\n";
        out.flush();
    });
    return app.exec();
}
