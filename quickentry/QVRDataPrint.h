/* The quick-entry library QVRDataPrint as the designer sees it. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
class QWidget;
extern "C" {
#endif

/* What the designer hands to the quick-entry form for one call. */
typedef struct QvrQuickEntryHost {
#ifdef __cplusplus
    QWidget* view; /* the design view: parent of the form */
#else
    void* view;
#endif
    void* context; /* passed back to deliverRows unchanged */
    /* Called synchronously on the UI thread for every print command: dataWord is 1, utf8 holds
       byteCount bytes of JSON print data without a terminating NUL. The form waits until the
       call returns; the result is ignored. */
    int (*deliverRows)(void* context, unsigned dataWord, const char* utf8, size_t byteCount);
} QvrQuickEntryHost;

#define QVR_DATAPRINT_EXPORT __attribute__((visibility("default")))

/* Runs the quick-entry form modally over host->view on the caller's QApplication and returns
   0 when it has been closed, or 1 when it could not be built or shown. The texts are UTF-8
   and need to stay valid only during the call; null texts count as empty. */
QVR_DATAPRINT_EXPORT int SetDllFormPRec(const QvrQuickEntryHost* host, const char* labelPathUtf8,
                                        const char* labelNameUtf8, const char* fieldListUtf8);

typedef int (*QvrSetDllFormPRec)(const QvrQuickEntryHost* host, const char* labelPathUtf8,
                                 const char* labelNameUtf8, const char* fieldListUtf8);

#define QVR_DATAPRINT_LIBRARY "libQVRDataPrint.so"
#define QVR_DATAPRINT_ENTRY "SetDllFormPRec"

#ifdef __cplusplus
}
#endif
