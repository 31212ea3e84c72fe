/*
 * Ends an error text with a full stop unless it is empty or its last byte is "." or below.
 */
#include "errors/fullstop.h"

namespace cc {

std::string withFullStop(std::string message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        message += '.';
    return message;
}

} // namespace cc
