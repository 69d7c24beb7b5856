// The one exception type of the program: it carries a message text that ends
// at the application's error report. Portable, so code below the windows can throw it.
#pragma once

#include <exception>
#include <string>
#include <string_view>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}

    // `format` with its first "%s" replaced by `argument`. The argument is
    // inserted as it is, never read as a format.
    static std::string Format(std::string_view format, std::string_view argument)
    {
        std::string text(format);
        const std::size_t at = text.find("%s");
        if (at != std::string::npos) text.replace(at, 2, argument);
        return text;
    }

    const std::string& Message() const { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
};
