/*
 * Turns clip JSON into tracks and time-sorted events, and applies them to live objects. Compile
 * groups the curves by path and channel, has CompileEvent check each event, and settles the
 * length. At play time Sample writes the values of one moment to a list of targets, and Fire calls
 * one event's operation on an object's components. Neither keeps playback state: the Animator
 * resolves paths to objects, wraps or clamps the time and decides which events were passed.
 */
#include "engine/anim/AnimationClip.h"

#include "engine/scene/EventList.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Log.h"
#include "engine/data/Assets.h"
#include "engine/data/Codec.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/scene/Dispatch.h"

namespace cw {

namespace {

// Ties an authored name to a channel and to the slot it drives there. `index` must stay below 4,
// the size of ClipTrack::curves.
struct PropertyName {
  const char* name;
  ClipChannel channel;
  int index;
};

// Two spellings may share a slot: "position.x" and "localPosition.x" both mean LocalPosition 0, so
// a clip that uses both on one path fails as animated twice.
const PropertyName kProperties[] = {
    {"localPosition.x", ClipChannel::LocalPosition, 0},
    {"localPosition.y", ClipChannel::LocalPosition, 1},
    {"localPosition.z", ClipChannel::LocalPosition, 2},
    {"position.x", ClipChannel::LocalPosition, 0},
    {"position.y", ClipChannel::LocalPosition, 1},
    {"position.z", ClipChannel::LocalPosition, 2},
    {"localEulerAngles.x", ClipChannel::LocalEuler, 0},
    {"localEulerAngles.y", ClipChannel::LocalEuler, 1},
    {"localEulerAngles.z", ClipChannel::LocalEuler, 2},
    {"rotation.x", ClipChannel::LocalEuler, 0},
    {"rotation.y", ClipChannel::LocalEuler, 1},
    {"rotation.z", ClipChannel::LocalEuler, 2},
    {"localScale.x", ClipChannel::LocalScale, 0},
    {"localScale.y", ClipChannel::LocalScale, 1},
    {"localScale.z", ClipChannel::LocalScale, 2},
    {"scale.x", ClipChannel::LocalScale, 0},
    {"scale.y", ClipChannel::LocalScale, 1},
    {"scale.z", ClipChannel::LocalScale, 2},
    {"anchoredPosition.x", ClipChannel::AnchoredPosition, 0},
    {"anchoredPosition.y", ClipChannel::AnchoredPosition, 1},
    {"color.r", ClipChannel::Color, 0},
    {"color.g", ClipChannel::Color, 1},
    {"color.b", ClipChannel::Color, 2},
    {"color.a", ClipChannel::Color, 3},
    {"fillAmount", ClipChannel::FillAmount, 0},
    {"active", ClipChannel::Active, 0},
};

// Checks an event against the registered types while loading, so a misspelt operation fails there
// and not in the middle of play.
ClipEvent CompileEvent(const Json& j, LoadContext& c) {
  c.CheckKeys(j, {"time", "op", "component", "arg"}, "an animation event");
  ClipEvent e;
  if (!j.contains("time")) c.Fail("an animation event needs \"time\"");
  if (!j.contains("op")) c.Fail("an animation event needs \"op\" (the operation to call)");
  {
    auto s = c.At("time");
    e.time = Codec<float>::Parse(j["time"], c);
  }
  {
    auto s = c.At("op");
    e.op = Codec<std::string>::Parse(j["op"], c);
  }
  const OpDesc* op = nullptr;
  if (j.contains("component")) {
    std::string name;
    {
      auto s = c.At("component");
      name = Codec<std::string>::Parse(j["component"], c);
      e.component = Registry::Find(name);
      if (!e.component) c.Fail("unknown component type \"" + name + "\"");
    }
    op = e.component->FindOp(e.op);
    if (!op) {
      auto s = c.At("op");
      c.Fail(name + " has no operation \"" + e.op + "\"");
    }
  } else {
    // Without a component, the first registered type that has the operation decides how "arg" is
    // parsed. Another type may have an operation of the same name with a different argument kind;
    // Fire passes over its components.
    for (const TypeDesc* t : Registry::All())
      if ((op = t->FindOp(e.op))) break;
    if (!op) {
      auto s = c.At("op");
      c.Fail("no component type has an operation \"" + e.op + "\"");
    }
  }
  // An argument must be present exactly when the operation takes one. Without one, e.arg keeps its
  // default, and Fire compares that alternative's index with the operation's kind.
  if (j.contains("arg")) {
    auto s = c.At("arg");
    if (op->arg == ArgKind::None) c.Fail("operation \"" + e.op + "\" takes no argument");
    e.arg = EventList::ParseArg(j["arg"], op->arg, c);
  } else if (op->arg != ArgKind::None) {
    c.Fail("operation \"" + e.op + "\" needs an \"arg\" (" + std::string(ArgKindName(op->arg)) + ")");
  }
  return e;
}

}  // namespace

// Targets match tracks by position. If the list is shorter than the tracks, the remaining tracks
// are not written.
void AnimationClip::Sample(float time, const std::vector<GameObject*>& targets) const {
  for (size_t i = 0; i < tracks.size() && i < targets.size(); ++i) {
    GameObject* o = targets[i];
    if (!o) continue;
    const ClipTrack& t = tracks[i];
    // A component without a curve gets its current value back, so a clip that animates only
    // localPosition.y leaves x and z to whatever else sets them.
    auto value = [&](int k, float current) { return t.animated[k] ? t.curves[k].Evaluate(time) : current; };
    Transform& tr = o->transform();
    switch (t.channel) {
      case ClipChannel::LocalPosition: {
        const Vec3 p = tr.localPosition();
        tr.SetLocalPosition({value(0, p.x), value(1, p.y), value(2, p.z)});
        break;
      }
      case ClipChannel::LocalEuler: {
        // The current angles matter only when an axis has no curve. With all three animated the
        // read is skipped and the zero goes unused.
        const Vec3 e = (t.animated[0] && t.animated[1] && t.animated[2]) ? Vec3(0) : tr.localEulerAngles();
        tr.SetLocalEulerAngles({value(0, e.x), value(1, e.y), value(2, e.z)});
        break;
      }
      case ClipChannel::LocalScale: {
        const Vec3 s = tr.localScale();
        tr.SetLocalScale({value(0, s.x), value(1, s.y), value(2, s.z)});
        break;
      }
      case ClipChannel::AnchoredPosition:
        // A target without the component is passed over with no warning; the Graphic and Image
        // cases do the same.
        if (auto* r = o->GetComponent<RectTransform>()) {
          const Vec2 p = r->anchoredPosition();
          r->SetAnchoredPosition({value(0, p.x), value(1, p.y)});
        }
        break;
      case ClipChannel::Color:
        if (auto* g = o->GetComponent<Graphic>()) {
          Color& col = g->color;
          col = Color(value(0, col.r), value(1, col.g), value(2, col.b), value(3, col.a));
        }
        break;
      case ClipChannel::FillAmount:
        if (auto* im = o->GetComponent<Image>()) im->fillAmount = value(0, im->fillAmount);
        break;
      case ClipChannel::Active: {
        const bool on = t.curves[0].Evaluate(time) > 0.5f;
        // The curve is sampled every frame, so SetActive is called only when the state differs. A
        // value of exactly 0.5 counts as off.
        if (o->activeSelf() != on) o->SetActive(on);
        break;
      }
    }
  }
}

void AnimationClip::Fire(const ClipEvent& e, GameObject& object) {
  object.ForEachComponentAsFound([&](Component& c) {
    if (!c.type() || (e.component && !c.type()->IsA(*e.component))) return;
    // Looked up again on each component's own type, since the operation found while loading may
    // belong to another type. The kind check keeps `call` from getting an argument of a kind it
    // does not take.
    const OpDesc* op = c.type()->FindOp(e.op);
    // The variant's alternatives are in the order of ArgKind.
    if (!op || op->arg != static_cast<ArgKind>(e.arg.index())) return;
    Dispatch(&c, op->name, [&] { op->call(c, e.arg); });
  });
}

std::shared_ptr<AnimationClip> AnimationClip::Compile(const Json& j, LoadContext& c) {
  c.CheckKeys(j, {"length", "loop", "curves", "events"}, "an animation clip");
  auto clip = std::make_shared<AnimationClip>();
  // Collects the latest key or event time, which becomes the length if the data gives none: a
  // curve ending at 1.0 and an event at 1.2 give 1.2.
  float last = 0;
  if (j.contains("loop")) {
    auto s = c.At("loop");
    clip->loop = Codec<bool>::Parse(j["loop"], c);
  }
  if (j.contains("curves")) {
    auto s = c.At("curves");
    const Json& curves = j["curves"];
    if (!curves.is_array()) c.Expected("an array of curves", curves);
    for (size_t i = 0; i < curves.size(); ++i) {
      auto si = c.At(i);
      const Json& cj = curves[i];
      c.CheckKeys(cj, {"path", "property", "curve"}, "a clip curve");
      std::string path;
      if (cj.contains("path")) {
        auto sp = c.At("path");
        path = Codec<std::string>::Parse(cj["path"], c);
      }
      if (!cj.contains("property")) c.Fail("a clip curve needs \"property\"");
      if (!cj.contains("curve")) c.Fail("a clip curve needs \"curve\" (keys [time, value])");
      const PropertyName* prop = nullptr;
      {
        auto sp = c.At("property");
        const std::string name = Codec<std::string>::Parse(cj["property"], c);
        for (auto& p : kProperties)
          if (name == p.name) prop = &p;
        // The code below reads `prop` without another check, so it counts on Fail not returning.
        if (!prop) {
          std::string known;
          for (auto& p : kProperties) known += (known.empty() ? "" : ", ") + std::string(p.name);
          c.Fail("unknown property \"" + name + "\" (properties: " + known + ")");
        }
      }
      AnimationCurve curve;
      {
        auto sc = c.At("curve");
        // CompileData returns a function that fills a curve. It is run at once with an empty
        // InstanceContext, as a clip is compiled by itself and not for one instance.
        AnimationCurve::CompileData(cj["curve"], c)(curve, InstanceContext{});
        // An empty curve has to stop here, because keys().back() below needs at least one key.
        if (curve.empty()) c.Fail("a clip curve needs at least one key");
      }
      last = std::max(last, curve.keys().back().time);
      // Curves of one object and channel share a track: localPosition.x and localPosition.y on
      // "Icon" fill slots 0 and 1 of the same one, and Sample then sets the position once. After
      // push_back `it` is taken anew, as growing the vector can invalidate it.
      auto it = std::find_if(clip->tracks.begin(), clip->tracks.end(),
                             [&](const ClipTrack& t) { return t.path == path && t.channel == prop->channel; });
      if (it == clip->tracks.end()) {
        clip->tracks.push_back({path, prop->channel, {}, {}});
        it = clip->tracks.end() - 1;
      }
      if (it->animated[prop->index])
        c.Fail("property \"" + std::string(prop->name) + "\" of \"" + path + "\" is animated twice");
      it->curves[prop->index] = std::move(curve);
      it->animated[prop->index] = true;
    }
  }
  if (j.contains("events")) {
    auto s = c.At("events");
    const Json& events = j["events"];
    if (!events.is_array()) c.Expected("an array of events", events);
    for (size_t i = 0; i < events.size(); ++i) {
      auto si = c.At(i);
      clip->events.push_back(CompileEvent(events[i], c));
      last = std::max(last, clip->events.back().time);
    }
    // Stable, so events with equal times keep their order in the file, which is also the order
    // Animator::FireEvents calls them in.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
  }
  clip->length = last;
  // An authored length wins even when it is shorter than the last key; the animator then clamps or
  // wraps there. Zero is allowed, and the animator treats a looping clip of length 0 as one that
  // does not loop.
  if (j.contains("length")) {
    auto s = c.At("length");
    clip->length = Codec<float>::Parse(j["length"], c);
    if (clip->length < 0) c.Fail("a clip's length cannot be negative");
  }
  return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::LoadAsset(AssetSource& source) {
  const DataFile& f = source.data();
  LoadContext c(f, nullptr);
  return Compile(f.root(), c);
}

}  // namespace cw
