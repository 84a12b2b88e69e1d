/*
 * Parses a clip's JSON into tracks, curves, fields and events, with times converted to seconds.
 * Parse settles the frame rate and time unit first, since ClipReader scales each time by them,
 * then sends the four kinds of keyed data through the one Track template with a different value
 * reader for each. ClipReader also remembers the latest time, which becomes the length when none
 * is given. Errors do not stop the pass; the error count at the end decides between the clip and
 * null.
 */
#include "platform/anim/AnimationClip.h"

#include <nlohmann/json.hpp>

#include "platform/anim/AnimJson.h"

namespace kestrel {

namespace {

using nlohmann::json;

// State shared by all the tracks and events of one clip. timeScale has to be set before the first
// call to Time, because times already read are not rescaled.
struct ClipReader {
    LoadContext& ctx;
    float timeScale = 1.0f; ///< seconds per authored time unit
    float lastTime = 0.0f;  ///< latest key or event time seen, for a clip without a length

    bool Time(const json& j, float& out, const std::string& ptr) {
        if (!animjson::ReadNumber(j, out, ctx, ptr)) return false;
        if (out < 0.0f) {
            ctx.Error(ptr, "times cannot be negative");
            return false;
        }
        // With a time unit of frames at 30 fps, timeScale is 1/30 and an authored 15 becomes 0.5
        // s. lastTime is therefore in seconds too.
        out *= timeScale;
        lastTime = std::max(lastTime, out);
        return true;
    }

    /// [[time, value], ...] with strictly rising times.
    template <class V, class ReadValue>
    void Track(const json& keys, std::string path, std::vector<AnimTrack<V>>& out, const std::string& ptr,
               ReadValue readValue) {
        // An empty track is refused because sampling reads the first key without checking that
        // there is one.
        if (!keys.is_array() || keys.empty()) {
            ctx.Error(ptr, "expected a non-empty array of [time, value] keys");
            return;
        }
        AnimTrack<V> track;
        track.path = std::move(path);
        for (size_t i = 0; i < keys.size(); ++i) {
            std::string kp = JsonPointerAppend(ptr, i);
            const json& k = keys[i];
            if (!k.is_array() || k.size() != 2) {
                ctx.Error(kp, "expected [time, value]");
                // A bad key is skipped rather than ending the track, so the keys after it are
                // still checked in the same pass.
                continue;
            }
            float t = 0.0f;
            V v{};
            if (!Time(k[0], t, JsonPointerAppend(kp, size_t{0})) || !readValue(k[1], v, JsonPointerAppend(kp, size_t{1})))
                continue;
            // Compared with the last accepted key, and equal times are refused as well: 0, 0.5,
            // 0.5 reports the third key. Sampling finds its two neighbours by binary search, which
            // relies on this order.
            if (!track.times.empty() && t <= track.times.back()) {
                ctx.Error(JsonPointerAppend(kp, size_t{0}), "key times must rise");
                continue;
            }
            track.times.push_back(t);
            track.values.push_back(v);
        }
        // A track without a single good key is not added, so the caller's vector may be unchanged
        // after the call.
        if (!track.times.empty()) out.push_back(std::move(track));
    }
};

// A bare number and a one-element array give the same result, size 1. Components beyond the size
// keep the zeros they were created with.
bool ReadFieldValue(const json& v, AnimFieldValue& out, LoadContext& ctx, const std::string& ptr) {
    if (v.is_number()) {
        out.v[0] = v.get<float>();
        out.size = 1;
        return true;
    }
    // The upper limit matches the four floats of AnimFieldValue; a longer array would write past
    // them.
    if (!v.is_array() || v.empty() || v.size() > 4) {
        ctx.Error(ptr, "expected a number or an array of 1 to 4 numbers");
        return false;
    }
    for (size_t i = 0; i < v.size(); ++i)
        if (!animjson::ReadNumber(v[i], out.v[i], ctx, JsonPointerAppend(ptr, i))) return false;
    out.size = static_cast<uint8_t>(v.size());
    return true;
}

} // namespace

// For "Arm/Badge/@UiImage/color" the '@' is at index 10, so the child is the first 9 characters,
// "Arm/Badge", and the rest splits at its first slash into "UiImage" and "color". With '@' at
// index 0 the child is empty.
std::optional<AnimFieldPath> SplitFieldPath(std::string_view path) {
    size_t at = path.rfind('@');
    // Anything before the '@' must end in a slash, so "Badge@UiImage/color" is refused.
    if (at == std::string_view::npos || (at > 0 && path[at - 1] != '/')) return std::nullopt;
    std::string_view rest = path.substr(at + 1);
    size_t slash = rest.find('/');
    // Neither the type nor the field may be empty: "@/color" and "@UiImage/" both fail.
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == rest.size()) return std::nullopt;
    AnimFieldPath out;
    out.child = std::string(path.substr(0, at > 0 ? at - 1 : 0));
    out.type = std::string(rest.substr(0, slash));
    out.field = std::string(rest.substr(slash + 1));
    return out;
}

std::shared_ptr<AnimationClip> AnimationClip::Parse(const json& j, std::string name, LoadContext& ctx) {
    // The context may arrive with errors from elsewhere, so success is judged by whether the count
    // has grown, not by whether it is zero.
    size_t errorsBefore = ctx.errors.size();
    if (!animjson::CheckObject(j, {"frameRate", "length", "frames", "loop", "timeUnit", "tracks", "curves", "fields", "events"},
                               ctx, ""))
        return nullptr;
    auto clip = std::make_shared<AnimationClip>();
    clip->name = std::move(name);
    animjson::Number(j, "frameRate", clip->frameRate, ctx, "");
    // Parsing goes on after this error, which is why the divisions by the frame rate below clamp
    // it to a tiny positive value.
    if (clip->frameRate <= 0.0f) ctx.Error("/frameRate", "the frame rate must be above 0");
    animjson::Flag(j, "loop", clip->loop, ctx, "");

    ClipReader reader{ctx};
    std::string unit = "seconds";
    animjson::Text(j, "timeUnit", unit, ctx, "");
    if (unit == "frames") reader.timeScale = 1.0f / std::max(clip->frameRate, 1e-6f);
    else if (unit != "seconds") ctx.Error("/timeUnit", "expected \"seconds\" or \"frames\"");

    // A placeholder that is used only if neither "length" nor "frames" could be read; it never
    // reaches a returned clip.
    float length = -1.0f;
    if (j.contains("length") && j.contains("frames")) ctx.Error("/frames", "give the length or the frames, not both");
    // True also when "length" is absent: it means that no wrong type was met, not that a length
    // was found.
    bool lengthRead = animjson::Number(j, "length", length, ctx, "");
    if (lengthRead && j.contains("frames")) {
        float frames = 0.0f;
        lengthRead = animjson::Number(j, "frames", frames, ctx, "");
        // 90 frames at 30 fps make 3 s.
        if (lengthRead) length = frames / std::max(clip->frameRate, 1e-6f);
    }

    if (auto it = j.find("tracks"); it != j.end()) {
        if (!it->is_object()) ctx.Error("/tracks", "expected an object of child paths");
        else
            for (auto p = it->begin(); p != it->end(); ++p) {
                std::string pp = JsonPointerAppend("/tracks", p.key());
                // Only a child that is not an object is skipped; one with an unknown key still has
                // its known tracks read.
                if (!animjson::CheckObject(*p, {"position", "rotation", "scale", "active"}, ctx, pp)) continue;
                auto vec3 = [&](const json& v, Vec3& out, const std::string& ptr) {
                    return animjson::ReadVec3(v, out, ctx, ptr);
                };
                if (p->contains("position"))
                    reader.Track<Vec3>((*p)["position"], p.key(), clip->positions, JsonPointerAppend(pp, "position"), vec3);
                if (p->contains("scale"))
                    reader.Track<Vec3>((*p)["scale"], p.key(), clip->scales, JsonPointerAppend(pp, "scale"), vec3);
                if (p->contains("rotation"))
                    reader.Track<Quat>((*p)["rotation"], p.key(), clip->rotations, JsonPointerAppend(pp, "rotation"),
                                       [&](const json& v, Quat& out, const std::string& ptr) {
                                           Vec3 e;
                                           if (!animjson::ReadVec3(v, e, ctx, ptr)) return false;
                                           // Rotations are authored as three Euler angles and
                                           // converted once here, so that playback can slerp
                                           // between quaternions.
                                           out = Quat::Euler(e);
                                           return true;
                                       });
                if (p->contains("active"))
                    reader.Track<bool>((*p)["active"], p.key(), clip->actives, JsonPointerAppend(pp, "active"),
                                       [&](const json& v, bool& out, const std::string& ptr) {
                                           if (!v.is_boolean()) {
                                               ctx.Error(ptr, "expected true or false");
                                               return false;
                                           }
                                           out = v.get<bool>();
                                           return true;
                                       });
            }
    }

    if (auto it = j.find("curves"); it != j.end()) {
        if (!it->is_object()) ctx.Error("/curves", "expected an object of named curves");
        else
            for (auto c = it->begin(); c != it->end(); ++c)
                reader.Track<float>(*c, c.key(), clip->curves, JsonPointerAppend("/curves", c.key()),
                                    [&](const json& v, float& out, const std::string& ptr) {
                                        return animjson::ReadNumber(v, out, ctx, ptr);
                                    });
    }

    if (auto it = j.find("fields"); it != j.end()) {
        if (!it->is_object()) ctx.Error("/fields", "expected an object of \"path/@Type/field\" tracks");
        else
            for (auto f = it->begin(); f != it->end(); ++f) {
                std::string fp = JsonPointerAppend("/fields", f.key());
                // Only the form is tested. The track keeps the whole key as its path, to be split
                // again by whoever needs the parts.
                if (!SplitFieldPath(f.key())) {
                    ctx.Error(fp, "expected \"@Type/field\" or \"Child/Path/@Type/field\"");
                    continue;
                }
                size_t before = clip->fields.size();
                reader.Track<AnimFieldValue>(*f, f.key(), clip->fields, fp,
                                             [&](const json& v, AnimFieldValue& out, const std::string& ptr) {
                                                 return ReadFieldValue(v, out, ctx, ptr);
                                             });
                // Track may have added nothing, and back() would then be an earlier field's track,
                // or undefined on an empty vector.
                if (clip->fields.size() == before) continue;
                const auto& values = clip->fields.back().values;
                // Blending keeps the size of the earlier key and mixes all four slots, so a
                // three-number key next to a four-number one would blend its fourth from 0. One
                // report per field is enough.
                for (const AnimFieldValue& v : values)
                    if (v.size != values.front().size) {
                        ctx.Error(fp, "every key of a field needs the same number of values");
                        break;
                    }
            }
    }

    if (auto it = j.find("events"); it != j.end()) {
        if (!it->is_array()) ctx.Error("/events", "expected an array of events");
        else
            for (size_t i = 0; i < it->size(); ++i) {
                const json& e = (*it)[i];
                std::string ep = JsonPointerAppend("/events", i);
                if (!animjson::CheckObject(e, {"time", "function", "int", "float", "string"}, ctx, ep)) continue;
                AnimationEvent ev;
                if (!e.contains("time")) ctx.Error(ep, "an event needs a time");
                else reader.Time(e["time"], ev.time, JsonPointerAppend(ep, "time"));
                animjson::Text(e, "function", ev.function, ctx, ep);
                // Catches a missing name as well as an empty one, since an absent "function"
                // leaves the string empty without an error.
                if (ev.function.empty()) ctx.Error(JsonPointerAppend(ep, "function"), "an event needs a method name");
                // Counts the argument members present, even those of the wrong type, so the limit
                // of one is checked independently of whether they could be read.
                int given = 0;
                if (e.contains("int")) {
                    int32_t v = 0;
                    if (animjson::Integer(e, "int", v, ctx, ep)) ev.argument = v;
                    ++given;
                }
                if (e.contains("float")) {
                    float v = 0;
                    if (animjson::Number(e, "float", v, ctx, ep)) ev.argument = v;
                    ++given;
                }
                if (e.contains("string")) {
                    std::string v;
                    if (animjson::Text(e, "string", v, ctx, ep)) ev.argument = v;
                    ++given;
                }
                if (given > 1) ctx.Error(ep, "an event takes at most one argument");
                clip->events.push_back(std::move(ev));
            }
    }

    bool given = j.contains("length") || j.contains("frames");
    // A length of the wrong type has been reported already; testing lengthRead avoids a second
    // complaint about the placeholder.
    if (given && lengthRead && length <= 0.0f)
        ctx.Error(j.contains("frames") ? "/frames" : "/length", "the length must be above 0");
    // Without a stated length the clip ends at its latest key or event: times 0, 0.4 and 1.2 give
    // 1.2 s.
    clip->length = given ? length : reader.lastTime;
    // Raised only when nothing else went wrong, because refused keys can themselves be the reason
    // the length came out as 0.
    if (clip->length <= 0.0f && ctx.errors.size() == errorsBefore)
        ctx.Error("/length", "a clip needs a length above 0 (or keys after time 0)");
    // Has to run before the sort, while index i still matches the event's place in the file and so
    // its JSON pointer. The small margin absorbs rounding when frames are turned into seconds.
    for (size_t i = 0; i < clip->events.size(); ++i)
        if (clip->events[i].time > clip->length + 1e-6f)
            ctx.Error(JsonPointerAppend("/events", i), "event after the end of the clip");
    // A stable sort keeps events that share a time in the order the file lists them.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    if (ctx.errors.size() != errorsBefore) return nullptr;
    return clip;
}

} // namespace kestrel
