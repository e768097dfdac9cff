/*
 * Keeps the process-wide dialog and progress interceptors in function-local statics, created on
 * first use. Each intercept call returns nullopt while nothing is installed, so the caller shows
 * its real window.
 */
#include "dialogseam.h"

namespace {
DialogInterceptor &interceptor()
{
    static DialogInterceptor instance;
    return instance;
}

struct ProgressSeam
{
    ProgressInterceptor interceptor;
    int delayMs = 500;
};

ProgressSeam &progressSeam()
{
    static ProgressSeam instance;
    return instance;
}
} // namespace

void setDialogInterceptor(DialogInterceptor i)
{
    interceptor() = std::move(i);
}

std::optional<DialogAnswer> interceptDialog(const DialogRequest &request)
{
    // Calling an empty std::function would throw bad_function_call.
    if (!interceptor())
        return std::nullopt;
    return interceptor()(request);
}

bool dialogsIntercepted()
{
    return bool(interceptor());
}

void setProgressInterceptor(ProgressInterceptor i, int delayMs)
{
    // This tests `i` before the move empties it. Removing the interceptor restores 500 ms, so
    // setProgressInterceptor({}, 0) leaves a delay of 500.
    progressSeam().delayMs = i ? delayMs : 500;
    progressSeam().interceptor = std::move(i);
}

int progressDelayMs()
{
    return progressSeam().delayMs;
}

std::optional<bool> interceptProgress(const ProgressRequest &request)
{
    if (!progressSeam().interceptor)
        return std::nullopt;
    return progressSeam().interceptor(request);
}
