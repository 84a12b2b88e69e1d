/*
 * Runs one profile subcommand from raw arguments to exit code. The arguments are parsed with CLI11
 * into one Args object, the profile directory is resolved, the store is opened, and a Command then
 * works on that store using the parsed arguments and the caller's streams. A failed parse, an
 * unresolved directory or a store in use ends the run before any operation starts. Operations that
 * change the store alter it in memory first and share one save step, whose result decides the exit
 * code.
 */
#include "ProfileCommand.h"

#include "platform/core/Log.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <optional>
#include <string>

#include "common/ProfileKeys.h"
#include "platform/store/InvariantText.h"
#include "platform/store/ProfileDir.h"
#include "platform/store/ProfileStore.h"

namespace kestrel {

namespace {

// Keys and texts may hold anything; escape what would break the one-line, tab-separated listing.
std::string Escape(std::string_view text) {
    std::string out;
    // Reading each byte as unsigned matters: where char is signed, bytes from 0x80 up would be
    // negative, pass the c < 0x20 test and be escaped. As it is, UTF-8 text goes through
    // unchanged, while a byte such as 0x01 becomes \x01.
    for (unsigned char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20 || c == 0x7f) out += fmt::format("\\x{:02x}", c);
            else out += static_cast<char>(c);
        }
    }
    return out;
}

// With quoteText a text is also escaped, so dump keeps one entry per line; without it, as in get,
// the stored bytes come out as they are, line breaks included. Numbers ignore the flag. What is
// neither int32_t nor float must be a string, because std::get throws otherwise.
std::string ValueText(const ProfileValue& value, bool quoteText) {
    if (auto* i = std::get_if<int32_t>(&value)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&value)) return FormatInvariantFloat(*f);
    const auto& text = std::get<std::string>(value);
    return quoteText ? "\"" + Escape(text) + "\"" : text;
}

// CLI11 writes into these fields through references, so the object must outlive the parse. The
// get, set and delete subcommands can share `key` because exactly one subcommand is accepted per
// run.
struct Args {
    std::string profileDir;
    std::string key;
    std::string value;
    bool asInt = false;
    bool asFloat = false;
    bool asText = false;
    bool yes = false;
};

// Keeps references to the streams and arguments, so both must outlive it. Each public operation
// returns the process exit code.
class Command {
public:
    Command(const ProfileCommandStreams& io, const Args& args) : io_(io), args_(args) {}

    int Dump(ProfileStore& store) {
        store.ForEach([this](std::string_view key, const ProfileValue& value) {
            fmt::print(io_.out, "{}\t{}\t{}\n", Escape(key), ProfileTypeName(TypeOf(value)), ValueText(value, true));
        });
        return 0;
    }

    int Get(ProfileStore& store) {
        const ProfileValue* value = store.Find(args_.key);
        // A missing key gives exit code 1 and nothing on the output stream, which lets a script
        // tell it from a stored empty text: that prints an empty line and returns 0.
        if (!value) return Fail(fmt::format("'{}' is not set", Escape(args_.key)));
        fmt::print(io_.out, "{}\n", ValueText(*value, false));
        return 0;
    }

    int Set(ProfileStore& store) {
        // The type is settled in a fixed order: an explicit flag, then the type listed for the key
        // in profile_keys, then the type of the value already stored. If none of these answers,
        // the command refuses rather than guesses from the value's spelling.
        std::optional<ProfileType> type;
        if (args_.asInt) type = ProfileType::Int;
        if (args_.asFloat) type = ProfileType::Float;
        if (args_.asText) type = ProfileType::Text;
        auto known = profile_keys::KnownKeyType(args_.key);
        // A mismatch only warns, and the flag still wins. Setting a key known as an int with
        // --text prints the warning and stores a text.
        if (type && known && *type != *known)
            fmt::print(io_.err, "warning: the game reads '{}' as {}; stored as {} it will read as {}'s zero\n",
                       Escape(args_.key), ProfileTypeName(*known), ProfileTypeName(*type), ProfileTypeName(*known));
        if (!type) type = known;
        if (!type) {
            if (const ProfileValue* old = store.Find(args_.key)) type = TypeOf(*old);
        }
        if (!type)
            return Fail(fmt::format("cannot tell the type of '{}'; pass --int, --float or --text", Escape(args_.key)));

        ProfileValue value;
        // A value that does not parse returns from inside the switch, before store.Set, so the old
        // value stays as it was.
        switch (*type) {
        case ProfileType::Int:
            if (auto i = ParseInvariantInt(args_.value)) value = *i;
            else return Fail(fmt::format("'{}' is not a 32-bit integer", Escape(args_.value)));
            break;
        case ProfileType::Float:
            if (auto f = ParseInvariantFloat(args_.value)) value = *f;
            else return Fail(fmt::format("'{}' is not a number", Escape(args_.value)));
            break;
        case ProfileType::Text: value = args_.value; break;
        }
        store.Set(args_.key, std::move(value));
        return Saved(store);
    }

    int Delete(ProfileStore& store) {
        if (!store.DeleteKey(args_.key)) return Fail(fmt::format("'{}' is not set", Escape(args_.key)));
        return Saved(store);
    }

    int Wipe(ProfileStore& store) {
        if (!args_.yes) {
            fmt::print(io_.out, "Delete every key in {}? [y/N] ", store.FilePath().string());
            // The prompt has no newline, so a buffered stream could hold it back while fgets
            // already waits for the answer.
            std::fflush(io_.out);
            char line[64] = {};
            // End of input or a read error counts as an empty answer, and so as a refusal. A
            // script without a terminal must pass --yes.
            std::string answer = std::fgets(line, sizeof line, io_.in) ? std::string(TrimAscii(line)) : "";
            if (answer != "y" && answer != "Y" && answer != "yes" && answer != "YES" && answer != "Yes")
                return Fail("nothing deleted");
        }
        store.DeleteAll();
        return Saved(store);
    }

    int Fail(const std::string& message) {
        fmt::print(io_.err, "kestrel profile: {}\n", message);
        return 1;
    }

private:
    int Saved(ProfileStore& store) {
        if (!store.Save()) return Fail(fmt::format("could not save {} (see the log above)", store.FilePath().string()));
        return 0;
    }

    const ProfileCommandStreams& io_;
    const Args& args_;
};

} // namespace

int RunProfileCommand(int argc, char** argv) {
    // What `get` and `dump` print is data a script may capture, so log lines go to stderr instead.
    log::WriteToStderr();
    // The temporary streams object lives until this call returns, so the reference that Command
    // keeps stays valid throughout.
    return RunProfileCommand(argc, argv, ProfileCommandStreams{});
}

int RunProfileCommand(int argc, char** argv, const ProfileCommandStreams& io) {
    Args args;
    CLI::App app{"Look at and edit the player's profile.", "kestrel profile"};
    app.fallthrough(); // so --profile-dir may also come after the subcommand
    app.require_subcommand(1);
    app.add_option("--profile-dir", args.profileDir,
                   "profile directory (default: $KESTREL_PROFILE_DIR, $XDG_DATA_HOME/kestrel, ~/.local/share/kestrel)");

    auto* dump = app.add_subcommand("dump", "print every key, its type and value, sorted by key");
    auto* get = app.add_subcommand("get", "print the value of KEY");
    get->add_option("KEY", args.key, "key (case-sensitive)")->required();
    auto* set = app.add_subcommand("set", "store VALUE under KEY");
    set->add_option("KEY", args.key, "key (case-sensitive)")->required();
    set->add_option("VALUE", args.value, "the value")->required();
    auto* asInt = set->add_flag("--int", args.asInt, "store a 32-bit integer");
    auto* asFloat = set->add_flag("--float", args.asFloat, "store a 32-bit float");
    auto* asText = set->add_flag("--text", args.asText, "store a text");
    // Each pair of type flags is ruled out here, so at most one of the three tests at the start of
    // Set can apply.
    asInt->excludes(asFloat)->excludes(asText);
    asFloat->excludes(asText);
    auto* del = app.add_subcommand("delete", "remove KEY");
    del->add_option("KEY", args.key, "key (case-sensitive)")->required();
    auto* wipe = app.add_subcommand("wipe", "remove every key");
    wipe->add_flag("--yes,-y", args.yes, "do not ask");

    // The help exceptions derive from CLI::ParseError, so they must be caught first; otherwise
    // asking for help would end as bad usage with code 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        fmt::print(io.out, "{}", app.help());
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        fmt::print(io.out, "{}", app.help("", CLI::AppFormatMode::All));
        return 0;
    } catch (const CLI::ParseError& e) {
        fmt::print(io.err, "kestrel profile: {}\nRun 'kestrel profile --help' for usage.\n", e.what());
        return 2;
    }

    Command command(io, args);
    ProfileDirResult dir =
        ResolveProfileDir(args.profileDir.empty() ? std::nullopt : std::optional<std::string>(args.profileDir));
    if (dir.dir.empty()) return command.Fail(dir.error);

    ProfileOpenResult opened = ProfileStore::Open({.directory = dir.dir});
    bool writes = set->parsed() || del->parsed() || wipe->parsed();
    // A recovered store prints its notice and then allows every operation, changes included. One
    // that is in use refuses reads as well.
    switch (opened.status) {
    case ProfileOpenStatus::Ready: break;
    case ProfileOpenStatus::Recovered: fmt::print(io.err, "{}\n", opened.store->TakePlayerNotice()); break;
    case ProfileOpenStatus::InUse: return command.Fail(opened.message);
    case ProfileOpenStatus::CacheOnly:
        // Reading what could be salvaged is still useful; a change that cannot be saved is refused.
        if (writes) return command.Fail(opened.message);
        fmt::print(io.err, "warning: {}\n", opened.message);
        break;
    }
    ProfileStore& store = *opened.store;
    if (dump->parsed()) return command.Dump(store);
    if (get->parsed()) return command.Get(store);
    if (set->parsed()) return command.Set(store);
    if (del->parsed()) return command.Delete(store);
    // The parser demands exactly one subcommand, so after the four tests above only wipe is left.
    return command.Wipe(store);
}

} // namespace kestrel
