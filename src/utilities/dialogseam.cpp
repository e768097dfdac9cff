#include "dialogseam.h"

namespace {
DialogInterceptor &interceptor()
{
    static DialogInterceptor instance;
    return instance;
}
} // namespace

void setDialogInterceptor(DialogInterceptor i)
{
    interceptor() = std::move(i);
}

std::optional<DialogAnswer> interceptDialog(const DialogRequest &request)
{
    if (!interceptor())
        return std::nullopt;
    return interceptor()(request);
}
