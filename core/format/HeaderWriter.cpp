/*
 * Writes a guarded C header whose array declaration comes from the same class the array writers
 * use, so name, type and length agree.
 */
#include "format/HeaderWriter.h"

#include "format/Text.h"

std::string HeaderGuard(std::string_view headerPath)
{
    // The prefix also keeps a guard from starting with a digit: "3d.h" gives TESSALOOM_3D_H.
    std::string guard = "TESSALOOM_";
    for (const char c : ExtractFileName(headerPath)) {
        if (c >= 'a' && c <= 'z')
            guard += static_cast<char>(c - 'a' + 'A');
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            guard += c;
        else
            guard += '_';
    }
    return guard;
}

void WriteCHeader(TOutputSink& out, const SaveOptions& options, int64_t size,
                  std::string_view headerPath)
{
    // Built before the first line goes out, so refused options leave the output untouched.
    const TDeclaration declaration(options, size, TDeclarationUse::Header);

    // Preprocessor lines need their breaks, also without SplitLines.
    const std::string eol(LineBreakText(options.LineBreak));
    const std::string guard = HeaderGuard(headerPath);
    const auto line = [&](const std::string& text) {
        out.WriteString(text);
        out.WriteString(eol);
    };
    const std::string cppOnly = "#ifdef __cplusplus";

    line("#ifndef " + guard);
    line("#define " + guard);
    line("");
    line(cppOnly);
    line("extern \"C\" {");
    line("#endif");
    line("");
    out.WriteString("extern ");
    // TypedName carries the bound but, unlike Declarator, not the alignment attribute.
    out.WriteString(declaration.TypedName);
    line(";");
    line("");
    line(cppOnly);
    line("}");
    line("#endif");
    line("");
    line("#endif");
}
