#pragma once

#include "utilities/dialogseam.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

// Acts on the modal window called name once the routine under test has shown it. A window that
// act leaves open (an assertion failed half-way) is closed, so a failing test cannot hang.
inline void whenShown(const QString &name, std::function<void(QDialog *)> act)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != name)
            return;
        timer->stop();
        timer->deleteLater();
        QPointer<QDialog> guard(dialog);
        act(dialog);
        if (guard && guard->isVisible())
            guard->done(0);
    });
    timer->start(5);
}

// Presses key where the focus of the window is, as a user does without moving it first.
inline void pressKey(QDialog *dialog, Qt::Key key)
{
    QWidget *focus = dialog->focusWidget();
    QTest::keyClick(focus ? focus : dialog, key);
}

// Records every request and answers each with the same answer.
struct Interceptor
{
    QList<DialogRequest> requests;
    DialogAnswer answer;

    Interceptor()
    {
        setDialogInterceptor([this](const DialogRequest &request) {
            requests.append(request);
            return answer;
        });
    }
    ~Interceptor() { setDialogInterceptor({}); }
    Interceptor(const Interceptor &) = delete;
    Interceptor &operator=(const Interceptor &) = delete;
};
