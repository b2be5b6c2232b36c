/* Stand-ins for the quick-entry library: built once per variant. */
#include <stddef.h>
#include <string.h>

typedef struct QuickEntryHostStub {
    void* view;
    void* context;
    int (*deliverRows)(void* context, unsigned dataWord, const char* utf8, size_t byteCount);
} QuickEntryHostStub;

#if defined(STUB_RETURNS_SEVEN)
__attribute__((visibility("default"))) int SetDllFormPRec(const QuickEntryHostStub* host,
                                                          const char* path, const char* name,
                                                          const char* fields) {
    (void)host, (void)path, (void)name, (void)fields;
    return 7;
}
#elif defined(STUB_SENDS_ROWS)
/* Sends the field list back as the rows, then an empty block. */
__attribute__((visibility("default"))) int SetDllFormPRec(const QuickEntryHostStub* host,
                                                          const char* path, const char* name,
                                                          const char* fields) {
    (void)path, (void)name;
    host->deliverRows(host->context, 1, fields, strlen(fields));
    host->deliverRows(host->context, 1, fields, 0);
    return 0;
}
#else
/* No export of that name. */
__attribute__((visibility("default"))) int SetDllFormPRecOther(void) { return 0; }
#endif
