/*
 * Stands in for the window's notices by printing them to standard error; the centring flag has no
 * effect here.
 */
#include "app/platform/toast.h"

#include <cstdio>

namespace nocturna {

void ConsoleToast::showText(const QString& text, bool) {
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

std::shared_ptr<LoadingHandle> ConsoleToast::showLoading() {
    // The handle is not null and its close function does nothing, so callers can dismiss it as
    // usual.
    return std::make_shared<LoadingHandle>([] {});
}

}  // namespace nocturna
