#include "runtime/factdb.h"

#include <fstream>
#include <stdexcept>
#include <utility>

#include "runtime/errors.h"
#include "runtime/paths.h"
#include "runtime/term_text.h"

namespace lumden {

std::string ConsultProblem::text() const { return file + "(" + std::to_string(line) + "): " + what; }

namespace {

std::vector<FactDecl> parse_decls(std::string_view text) {
  std::vector<FactDecl> out;
  for (AltDecl& s : parse_signatures(text)) out.push_back({std::move(s.functor), std::move(s.args)});
  return out;
}

}  // namespace

FactDb::FactDb(std::string name, std::string_view decls) : name_(std::move(name)), decls_(parse_decls(decls)) {
  for (const FactDecl& d : decls_) {
    if (facts_.count(d.name)) throw std::invalid_argument("fact " + d.name + " declared twice in " + name_);
    facts_[d.name];
  }
}

bool FactDb::declared(std::string_view kind) const { return facts_.find(kind) != facts_.end(); }

const FactDecl& FactDb::decl(std::string_view kind) const {
  for (const FactDecl& d : decls_)
    if (d.name == kind) return d;
  throw std::out_of_range("no fact " + std::string(kind) + " in " + name_);
}

void FactDb::check(const Term& fact) const {
  if (!fact.is_compound()) throw std::invalid_argument("a fact must be a compound: " + term_text(fact));
  const FactDecl& d = decl(fact.functor());
  if (d.args.size() != fact.arity())
    throw std::invalid_argument("fact " + d.name + " takes " + std::to_string(d.args.size()) + " arguments");
  for (std::size_t k = 0; k < d.args.size(); ++k)
    if (!has_type(fact.args()[k], d.args[k]))
      throw std::invalid_argument("fact " + term_text(fact) + ": argument " + std::to_string(k + 1) + " is not " +
                                  d.args[k].text());
}

const std::vector<Term>& FactDb::kind_facts(std::string_view kind) const {
  auto it = facts_.find(kind);
  if (it == facts_.end()) throw std::out_of_range("no fact " + std::string(kind) + " in " + name_);
  return it->second;
}

std::vector<Term>& FactDb::kind_facts(std::string_view kind) {
  return const_cast<std::vector<Term>&>(std::as_const(*this).kind_facts(kind));
}

void FactDb::asserta(const Term& fact) {
  check(fact);
  auto& v = kind_facts(fact.functor());
  v.insert(v.begin(), fact);
}

void FactDb::assertz(const Term& fact) {
  check(fact);
  kind_facts(fact.functor()).push_back(fact);
}

void FactDb::add(std::string_view kind, Terms args) { assertz(Term::compound(kind, std::move(args))); }

bool FactDb::retract(const Term& pattern) {
  auto& v = kind_facts(pattern.functor());
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (matches(pattern, *it)) {
      v.erase(it);
      return true;
    }
  }
  return false;
}

std::size_t FactDb::retract_all(const Term& pattern) {
  auto& v = kind_facts(pattern.functor());
  std::size_t before = v.size();
  std::erase_if(v, [&](const Term& f) { return matches(pattern, f); });
  return before - v.size();
}

std::size_t FactDb::clear(std::string_view kind) {
  auto& v = kind_facts(kind);
  std::size_t n = v.size();
  v.clear();
  return n;
}

void FactDb::clear_all() {
  for (auto& [k, v] : facts_) v.clear();
}

void FactDb::replace_all(const Term& fact) {
  check(fact);
  auto& v = kind_facts(fact.functor());
  v.clear();
  v.push_back(fact);
}

std::optional<Term> FactDb::first(const Term& pattern) const {
  for (const Term& f : kind_facts(pattern.functor()))
    if (matches(pattern, f)) return f;
  return std::nullopt;
}

std::optional<Term> FactDb::first(std::string_view kind) const {
  const auto& v = kind_facts(kind);
  if (v.empty()) return std::nullopt;
  return v.front();
}

bool FactDb::exists(const Term& pattern) const { return first(pattern).has_value(); }
bool FactDb::exists(std::string_view kind) const { return first(kind).has_value(); }

std::vector<Term> FactDb::all(std::string_view kind) const { return kind_facts(kind); }

std::vector<Term> FactDb::all(const Term& pattern) const {
  std::vector<Term> out;
  for (const Term& f : kind_facts(pattern.functor()))
    if (matches(pattern, f)) out.push_back(f);
  return out;
}

bool FactDb::each(const Term& pattern, Yield<const Term&> yield) const {
  for (const Term& f : all(pattern))
    if (yield(f)) return true;
  return false;
}

std::size_t FactDb::count(std::string_view kind) const { return kind_facts(kind).size(); }

std::string FactDb::save_text(const std::vector<std::string>& kinds, std::string_view eol) const {
  std::string out;
  auto write_kind = [&](const std::string& k) {
    for (const Term& f : kind_facts(k)) {
      append_term_text(out, f);
      out += eol;
    }
  };
  if (kinds.empty()) {
    for (const FactDecl& d : decls_) write_kind(d.name);
  } else {
    for (const std::string& k : kinds) write_kind(k);
  }
  return out;
}

void FactDb::save(const std::string& path, const std::vector<std::string>& kinds, std::string_view eol) const {
  std::string text = save_text(kinds, eol);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) throw RunError(err::kFileOpen, path);
  f.write(text.data(), static_cast<std::streamsize>(text.size()));
  f.close();  // the last bytes are written here, and may fail
  if (f.fail()) throw RunError(err::kFileWrite, path);
}

ConsultResult FactDb::consult_text(std::string_view text, const std::string& file_label) {
  ConsultResult r;
  r.file_found = true;
  FactArgLookup lookup = [this](std::string_view name) -> const std::vector<TypeRef>* {
    for (const FactDecl& d : decls_)
      if (d.name == name) return &d.args;
    return nullptr;
  };
  int line_no = 0;
  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t e = text.find('\n', p);
    std::string_view line = text.substr(p, e == std::string_view::npos ? std::string_view::npos : e - p);
    p = e == std::string_view::npos ? text.size() : e + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A blank line is no fact; at the very end of a file it is the line end of the last fact.
    if (line.find_first_not_of(" \t") == std::string_view::npos) {
      if (p < text.size()) r.problems.push_back({file_label, line_no, "empty line"});
      continue;
    }
    try {
      Term fact = read_fact_line(line, lookup);
      facts_[fact.functor()].push_back(std::move(fact));
      ++r.loaded;
    } catch (const TermSyntaxError& e) {
      r.problems.push_back({file_label, line_no, e.what()});
    }
  }
  return r;
}

ConsultResult FactDb::consult(const std::string& path) {
  std::string text;
  if (!read_file(path, text)) return {};
  return consult_text(text, path);
}

}  // namespace lumden
