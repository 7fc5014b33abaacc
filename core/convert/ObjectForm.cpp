/*
 * Settles which target an object file is written for; a sample object, when named, wins over a
 * stored target.
 */
#include "convert/ObjectForm.h"

#include "io/kelStreams.h"
#include "object/ObjectLike.h"

std::optional<TObjectTarget> ObjectTargetOf(const TObjectForm& form)
{
    if (form.Like.empty())
        return form.Target;
    const std::string cannot = "option '--object-like' cannot take '" + form.Like + "': ";
    TkelMemoryStream file;
    try {
        file.LoadFromFile(form.Like);
    } catch (const EStreamError& e) {
        // Detail, where there is one, gives the file and the reason, so what() serves only as the
        // fallback.
        throw EUsageError(cannot + (e.Detail().empty() ? std::string(e.what()) : e.Detail()));
    }
    try {
        return ObjectTargetLike({file.Memory(), static_cast<size_t>(file.Size())});
    } catch (const EObjectLikeRefused& e) {
        throw EUsageError(cannot + e.what());
    }
}
