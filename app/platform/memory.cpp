#include "platform/memory.h"

#include <QThreadPool>

#if defined(__GLIBC__)
#include <malloc.h>
#elif defined(Q_OS_WIN)
#include <malloc.h>
#endif

namespace velto::platform {

void releaseFreedMemory()
{
    // Trimming walks the whole heap: a few milliseconds that the UI thread
    // need not wait for.
    QThreadPool::globalInstance()->start([] {
#if defined(__GLIBC__)
        malloc_trim(0);
#elif defined(Q_OS_WIN)
        _heapmin();
#endif
    });
}

} // namespace velto::platform
