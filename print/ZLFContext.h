#pragma once

#include "print/SendCancel.h"
#include "print/ZLFParser.h"

#include <QString>
#include <memory>
#include <mutex>

namespace vantrix {

// The process-wide print context: one loaded label and the result of the last operation.
// Whoever uses it holds `busy` for the whole use, so that one send runs at a time; the
// dialogs do their sends on a worker thread.
class ZLFContext {
public:
    static ZLFContext& Instance();
    virtual ~ZLFContext() = default;

    // Loads a label; on failure the message is "加载失败：ZLF格式不正确！".
    int Load(const char* data, int size);
    bool GetKeyField(QString& out) const { return parser.GetKeyField(out); }

    // Output operations: each encodes one page with parser.EncodePrintJob and delivers it,
    // setting result and message ("打印成功！", or "打印失败：" and the reason) and returning the
    // result. An encoding failure gives the port's own code: file -61, LPT and COM -71,
    // network -81, USB -91. The reserved arguments are ignored; PrintToFile always prints
    // default values and never a stamp.
    int PrintToFile(int reserved, const QString& path, const char* jsonUtf8, int reserved2,
                    int copies);
    int PrintToLpt(bool stamp, bool printDefaultValues, const char* jsonUtf8, int reserved,
                   int copies, const QString& portName);
    int PrintToCom(bool stamp, bool printDefaultValues, const char* jsonUtf8, int reserved,
                   int copies, const QString& portName, int baudRate, int byteSize, int parity,
                   int stopBits);
    int PrintToNetwork(bool stamp, bool printDefaultValues, const char* jsonUtf8, int reserved,
                       int copies, const QString& address, int port);
    int PrintToUsb(bool stamp, bool printDefaultValues, const char* jsonUtf8, int reserved,
                   int copies, const QString& devicePath);
    int PrintToLocalPrinter(bool stamp, bool printDefaultValues, const char* jsonUtf8, int reserved,
                            int copies, const QString& printerName, bool autoAdaptive,
                            bool singleColor);

    ZLFParser parser;
    int result = 0;
    QString message;
    // Whether the last failed send may still have reached the printer.
    SendOutcome outcome = SendOutcome::Printed;
    // Stops the sends while set; the one who set it clears it after its send.
    const SendCancel* cancel = nullptr;
    std::timed_mutex busy;

    // Owns the context until process exit; one still held by a send left running by a stop
    // is left to that send.
    class ZLFContextPtr {
    public:
        ~ZLFContextPtr();
        std::unique_ptr<ZLFContext> context;
    };

private:
    ZLFContext() = default;
    // Encodes a page; on failure sets result to failureCode and the message, and returns false.
    bool EncodePage(bool stamp, bool printDefaultValues, const char* jsonUtf8, int copies,
                    int failureCode, QByteArray& bytes);
    int Finish(int code, const QString& text, SendOutcome how = SendOutcome::NotSent);
    static ZLFContextPtr holder_;
};

} // namespace vantrix
