#include "print/ZLFContext.h"

#include "print/Ports.h"

namespace vantrix {

ZLFContext::ZLFContextPtr ZLFContext::holder_;

ZLFContext::ZLFContextPtr::~ZLFContextPtr() {
    if (context && !context->busy.try_lock()) {
        [[maybe_unused]] ZLFContext* inUse = context.release();
        return;
    }
    if (context)
        context->busy.unlock();
}

ZLFContext& ZLFContext::Instance() {
    if (!holder_.context)
        holder_.context.reset(new ZLFContext());
    return *holder_.context;
}

int ZLFContext::Load(const char* data, int size) {
    outcome = SendOutcome::NotSent;
    result = parser.Parse(data, size);
    if (result != 0)
        message = QStringLiteral("加载失败：ZLF格式不正确！");
    return result;
}

int ZLFContext::Finish(int code, const QString& text, SendOutcome how) {
    result = code;
    message = text;
    outcome = code == 0 ? SendOutcome::Printed : how;
    return result;
}

bool ZLFContext::EncodePage(bool stamp, bool printDefaultValues, const char* jsonUtf8, int copies,
                            int failureCode, QByteArray& bytes) {
    std::vector<char> out;
    if (parser.EncodePrintJob(printDefaultValues, copies, jsonUtf8, out, stamp) != 0) {
        Finish(failureCode, QStringLiteral("打印失败：") + parser.lastError);
        return false;
    }
    bytes = QByteArray(out.data(), static_cast<qsizetype>(out.size()));
    return true;
}

int ZLFContext::PrintToFile(int, const QString& path, const char* jsonUtf8, int, int copies) {
    QByteArray bytes;
    if (!EncodePage(false, true, jsonUtf8, copies, -61, bytes))
        return result;
    const PortResult r = WriteBytesToFile(path, bytes, cancel);
    return Finish(r.code, r.message, r.outcome);
}

int ZLFContext::PrintToLpt(bool stamp, bool printDefaultValues, const char* jsonUtf8, int,
                           int copies, const QString& portName) {
    QByteArray bytes;
    if (!EncodePage(stamp, printDefaultValues, jsonUtf8, copies, -71, bytes))
        return result;
    const PortResult r = WriteBytesToLpt(portName, bytes, cancel);
    return Finish(r.code, r.message, r.outcome);
}

int ZLFContext::PrintToCom(bool stamp, bool printDefaultValues, const char* jsonUtf8, int,
                           int copies, const QString& portName, int baudRate, int byteSize,
                           int parity, int stopBits) {
    QByteArray bytes;
    if (!EncodePage(stamp, printDefaultValues, jsonUtf8, copies, -71, bytes))
        return result;
    const PortResult r =
        WriteBytesToCom(portName, baudRate, byteSize, parity, stopBits, bytes, cancel);
    return Finish(r.code, r.message, r.outcome);
}

int ZLFContext::PrintToNetwork(bool stamp, bool printDefaultValues, const char* jsonUtf8, int,
                               int copies, const QString& address, int port) {
    QByteArray bytes;
    if (!EncodePage(stamp, printDefaultValues, jsonUtf8, copies, -81, bytes))
        return result;
    const PortResult r = SendToNetworkPrinter(address, port, bytes, {}, cancel);
    return Finish(r.code, r.message, r.outcome);
}

int ZLFContext::PrintToUsb(bool stamp, bool printDefaultValues, const char* jsonUtf8, int,
                           int copies, const QString& devicePath) {
    QByteArray bytes;
    if (!EncodePage(stamp, printDefaultValues, jsonUtf8, copies, -91, bytes))
        return result;
    const PortResult r = WriteBytesToUsb(devicePath, bytes, cancel);
    return Finish(r.code, r.message, r.outcome);
}

} // namespace vantrix
