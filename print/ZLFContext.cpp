#include "print/ZLFContext.h"

namespace vantrix {

ZLFContext::ZLFContextPtr ZLFContext::holder_;

ZLFContext& ZLFContext::Instance() {
    if (!holder_.context)
        holder_.context.reset(new ZLFContext());
    return *holder_.context;
}

int ZLFContext::Load(const char* data, int size) {
    result = parser.Parse(data, size);
    if (result != 0)
        message = QStringLiteral("加载失败：ZLF格式不正确！");
    return result;
}

} // namespace vantrix
