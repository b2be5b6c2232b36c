/*
 * Turns a Json::Value tree into text, either indented over many lines or on a single line. Both
 * forms share quoteUtf8 and ScalarText, so strings keep their UTF-8 bytes and only quotes,
 * backslashes and bytes below 0x20 are escaped. WriteCompact recurses straight into one output
 * string. StyledUtf8Writer builds its text in document_, and before each array it measures the
 * elements into childValues_ to choose between one line and one element per line. WriteStyledJson
 * makes a fresh writer for every call, so no state carries from one document to the next.
 */
#include "model/JsonWriter.h"

#include <json/writer.h>
#include <vector>

namespace vantrix {

namespace {

std::string quoteUtf8(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

// Arrays and objects would also fall to the default branch and give "null", so both callers pass
// only scalars. A string whose bytes cannot be fetched gives an empty text, without even the
// quotes.
std::string ScalarText(const Json::Value& value) {
    switch (value.type()) {
    case Json::intValue:
        return Json::valueToString(value.asLargestInt());
    case Json::uintValue:
        return Json::valueToString(value.asLargestUInt());
    case Json::realValue:
        return Json::valueToString(value.asDouble());
    case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        if (value.getString(&begin, &end))
            return quoteUtf8(std::string(begin, end));
        return {};
    }
    case Json::booleanValue:
        return Json::valueToString(value.asBool());
    default:
        return "null";
    }
}

// Members come in the order getMemberNames returns them, with commas and colons and no spaces,
// e.g. {"a":[1,2]}.
void WriteCompact(const Json::Value& value, std::string& out) {
    if (value.isArray()) {
        out += '[';
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            if (i > 0)
                out += ',';
            WriteCompact(value[i], out);
        }
        out += ']';
    } else if (value.isObject()) {
        out += '{';
        bool first = true;
        for (const std::string& name : value.getMemberNames()) {
            if (!first)
                out += ',';
            first = false;
            out += quoteUtf8(name);
            out += ':';
            WriteCompact(value[name], out);
        }
        out += '}';
    } else {
        out += ScalarText(value);
    }
}

class StyledUtf8Writer {
public:
    std::string write(const Json::Value& root) {
        document_.clear();
        indent_.clear();
        addChildValues_ = false;
        writeValue(root);
        document_ += '\n';
        return document_;
    }

private:
    static constexpr size_t kRightMargin = 74;
    static constexpr size_t kIndentSize = 3;

    // While isMultilineArray is measuring (addChildValues_ true), each element's text goes to
    // childValues_ instead of the document. Only scalars and empty containers are written in that
    // mode, and both come through here.
    void pushValue(const std::string& value) {
        if (addChildValues_)
            childValues_.push_back(value);
        else
            document_ += value;
    }

    // A document that ends in a space has just had " : " or an indent written, so the value stays
    // on that line. Otherwise a newline is added unless one is already there, then the current
    // indent.
    void writeIndent() {
        if (!document_.empty()) {
            char last = document_.back();
            if (last == ' ')
                return;
            if (last != '\n')
                document_ += '\n';
        }
        document_ += indent_;
    }

    void writeWithIndent(const std::string& value) {
        writeIndent();
        document_ += value;
    }

    void indent() { indent_ += std::string(kIndentSize, ' '); }
    void unindent() { indent_.resize(indent_.size() - kIndentSize); }

    void writeValue(const Json::Value& value) {
        switch (value.type()) {
        case Json::nullValue:
        case Json::intValue:
        case Json::uintValue:
        case Json::realValue:
        case Json::stringValue:
        case Json::booleanValue:
            pushValue(ScalarText(value));
            break;
        case Json::arrayValue:
            writeArrayValue(value);
            break;
        case Json::objectValue: {
            Json::Value::Members members = value.getMemberNames();
            if (members.empty()) {
                pushValue("{}");
                break;
            }
            writeWithIndent("{");
            indent();
            for (auto it = members.begin(); it != members.end(); ++it) {
                writeWithIndent(quoteUtf8(*it));
                document_ += " : ";
                writeValue(value[*it]);
                if (it + 1 != members.end())
                    document_ += ',';
            }
            unindent();
            writeWithIndent("}");
            break;
        }
        }
    }

    void writeArrayValue(const Json::Value& value) {
        const Json::ArrayIndex size = value.size();
        if (size == 0) {
            pushValue("[]");
            return;
        }
        if (isMultilineArray(value)) {
            writeWithIndent("[");
            indent();
            // childValues_ still holds the measured texts only when every element was short but
            // the line came out too long. It is empty when measuring was skipped because of a
            // nested non-empty container or 25 or more elements, and then each element is laid out
            // afresh.
            const bool hasChildValue = !childValues_.empty();
            for (Json::ArrayIndex index = 0;;) {
                if (hasChildValue) {
                    writeWithIndent(childValues_[index]);
                } else {
                    writeIndent();
                    writeValue(value[index]);
                }
                if (++index == size)
                    break;
                document_ += ',';
            }
            unindent();
            writeWithIndent("]");
        } else {
            document_ += "[ ";
            for (Json::ArrayIndex index = 0; index < size; ++index) {
                if (index > 0)
                    document_ += ", ";
                document_ += childValues_[index];
            }
            document_ += " ]";
        }
    }

    bool isMultilineArray(const Json::Value& value) {
        const Json::ArrayIndex size = value.size();
        // Arrays of 25 or more elements always go over several lines: 25 * 3 = 75 reaches the
        // margin of 74, while 24 * 3 = 72 does not.
        bool multiLine = size * 3 >= kRightMargin;
        childValues_.clear();
        for (Json::ArrayIndex index = 0; index < size && !multiLine; ++index) {
            const Json::Value& child = value[index];
            multiLine = (child.isArray() || child.isObject()) && child.size() > 0;
        }
        if (!multiLine) {
            childValues_.reserve(size);
            addChildValues_ = true;
            // The 4 covers "[ " and " ]", plus two characters for each ", " between elements. For
            // example, 1, 22 and "abc" give 4 + 4 + 1 + 2 + 5 = 16, well under 74, so they print
            // as [ 1, 22, "abc" ].
            size_t lineLength = 4 + (size - 1) * 2;
            for (Json::ArrayIndex index = 0; index < size; ++index) {
                writeValue(value[index]);
                lineLength += childValues_[index].length();
            }
            addChildValues_ = false;
            multiLine = lineLength >= kRightMargin;
        }
        return multiLine;
    }

    std::string document_;
    std::string indent_;
    std::vector<std::string> childValues_;
    bool addChildValues_ = false;
};

} // namespace

std::string WriteStyledJson(const Json::Value& root) {
    return StyledUtf8Writer().write(root);
}

std::string WriteCompactJson(const Json::Value& root) {
    std::string out;
    WriteCompact(root, out);
    return out;
}

} // namespace vantrix
