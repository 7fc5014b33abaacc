// What an object file is written for: a target named as objcopy names it
// (--object TARGET), or the target of an object that a compiler made
// (--object-like FILE). A conversion and a bundle take it alike.
#pragma once

#include <optional>
#include <string>

#include "object/ObjectTarget.h"

struct TObjectForm {
    std::optional<TObjectTarget> Target;
    std::string Like; // the compiler's object, or a static library of one; empty for none

    // Whether an object file is asked for; else the form is text.
    bool Asked() const noexcept { return Target.has_value() || !Like.empty(); }
};

// The target: the one of Like, read now, when it is given, else Target;
// none for text. Throws EUsageError, naming --object-like, for a Like that
// cannot be read or gives no target (object/ObjectLike.h).
std::optional<TObjectTarget> ObjectTargetOf(const TObjectForm& form);
