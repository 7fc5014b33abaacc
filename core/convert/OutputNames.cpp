#include "convert/OutputNames.h"

#include "error/Errors.h"
#include "save/OutputFile.h"

bool NamesOutput(const std::string& path, const std::string& output)
{
    return path == output || (output != "-" && NameSameFile(path, output));
}

void CheckHeaderIsNotOutput(const std::string& header, const std::string& output)
{
    if (!header.empty() && NamesOutput(header, output))
        throw EUsageError("option '--header' names the output file '" + header + "'");
}
