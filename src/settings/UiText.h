// Marks a text the interface shows. It is written in Japanese where it is defined and
// translated where it is shown (app/AppText.h); the English catalogue's extraction finds the
// texts by this mark.
#pragma once

#include <string_view>

constexpr std::string_view UiText(std::string_view japanese)
{
    return japanese;
}
