// A small form in a process of its own, for the accessibility tests: a labelled button, a
// labelled line edit and a password field. Once on screen it prints each control's name and
// rectangle in global pixels, one per line, then "ready".
#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int extra = argc > 1 ? QString(argv[1]).toInt() : 0; // further buttons, for the benchmark

    QWidget window;
    window.setWindowTitle(QStringLiteral("Kelvoran form"));
    auto* form = new QFormLayout(&window);
    auto* button = new QPushButton(QStringLiteral("Send report"));
    form->addRow(button);
    auto* email = new QLineEdit;
    auto* emailLabel = new QLabel(QStringLiteral("&Email"));
    emailLabel->setBuddy(email);
    form->addRow(emailLabel, email);
    auto* password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    auto* passwordLabel = new QLabel(QStringLiteral("&Password"));
    passwordLabel->setBuddy(password);
    form->addRow(passwordLabel, password);
    // Rows of ten buttons.
    for (int made = 0; made < extra;) {
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        for (int j = 0; j < 10 && made < extra; ++j, ++made)
            rowLayout->addWidget(new QPushButton(QStringLiteral("Option %1").arg(made)));
        form->addRow(row);
    }
    window.move(60, 60);
    window.show();
    window.activateWindow();

    QTimer::singleShot(0, &window, [&] {
        QTextStream out(stdout);
        for (QWidget* w : {static_cast<QWidget*>(button), static_cast<QWidget*>(email),
                           static_cast<QWidget*>(password)}) {
            const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
            out << (w == button ? "button" : w == email ? "email" : "password") << ' ' << r.x() << ' ' << r.y()
                << ' ' << r.width() << ' ' << r.height() << '\n';
        }
        out << "ready\n";
        out.flush();
    });
    return app.exec();
}
