#pragma once
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/scenario/Script.h"
#include "app/scenario/Targets.h"

/// The one table of what scripts read and write on a target: the properties of scene
/// objects and their parts (`active`, `position`, `text`, ...) and the plain fields of
/// behaviours. `set` and `data` write through it, `expect` reads through it.
namespace app::scenario {

/// A plain field's value as scripts see it: a number, a flag or a text.
using Plain = std::variant<double, bool, std::string>;

bool isPlainKind(engine::FieldRef::Kind k);
/// What WORD gives a plain field of KIND; nothing and a problem when it gives nothing.
std::optional<Plain> parsePlain(engine::FieldRef::Kind kind, const std::string& word, Problem& p);
/// The field's value; nothing when it is not a plain field.
std::optional<Plain> readPlain(const engine::FieldRef& f);
/// Writes a value that parsePlain made for the field's kind.
void writePlain(const engine::FieldRef& f, const Plain& v);

/// `set`/`data` on what a target came to: a property and its values, or one value (or
/// `value` and one value) for a plain field. `v` holds the words after the target.
void applyChange(const Resolved& r, const std::vector<std::string>& v, const std::string& what,
                 Problem& p);
/// Checks a `data` change's shape and values against what the target ends on (see
/// Targets::checkNames), before any instance exists.
void checkChange(const std::vector<std::string>& v, std::optional<engine::FieldRef::Kind> kind,
                 const std::string& what, Problem& p);

/// `expect TARGET PROPERTY VALUE...` (`words` the whole line) on what the target came to.
void expectProperty(const std::vector<std::string>& words, bool quotedLast, const Resolved& r,
                    Problem& p);

}  // namespace app::scenario
