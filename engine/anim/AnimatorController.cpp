/*
 * Compiles controller JSON into lists of parameters, states and transitions that refer to each
 * other by index, so that playing needs no name lookups. The order of the steps matters:
 * parameters come first because states and conditions name them, then all states, then the
 * transitions between them. Clips are either loaded as assets or compiled in place. The two Find
 * methods serve this compile step as well as Animator, and return -1 for an unknown name.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/anim/AnimationClip.h"
#include "engine/data/Assets.h"
#include "engine/data/Codec.h"

namespace cw {

namespace {

// The fallback covers only an absent key. A value that is present but of the wrong type goes to
// the codec and is not replaced.
template <class T>
T Read(const Json& j, const char* key, LoadContext& c, T fallback) {
  if (!j.contains(key)) return fallback;
  auto s = c.At(key);
  return Codec<T>::Parse(j[key], c);
}

// The key must be present in j, since indexing a const JSON object with a missing key is
// undefined; callers test for it first.
int ParameterOf(const AnimatorController& ac, const Json& j, const char* key, AnimatorParameterType type,
                LoadContext& c) {
  auto s = c.At(key);
  const std::string name = Codec<std::string>::Parse(j[key], c);
  const int i = ac.FindParameter(name);
  const char* kind = type == AnimatorParameterType::Float ? "float" : "trigger";
  if (i < 0) c.Fail("no parameter \"" + name + "\" (declare it under \"parameters\")");
  // Checking the type here lets Animator index its float or trigger values without asking again.
  if (ac.parameters[static_cast<size_t>(i)].type != type) c.Fail("parameter \"" + name + "\" is not a " + kind);
  return i;
}

// Transitions name states that may come later in the file: they are resolved in a second pass.
AnimatorTransition CompileTransition(const AnimatorController& ac, const Json& states, const Json& j, LoadContext& c) {
  c.CheckKeys(j, {"to", "trigger", "atEnd", "when"}, "a transition");
  AnimatorTransition t;
  if (!j.contains("to")) c.Fail("a transition needs \"to\" (a state name)");
  {
    auto s = c.At("to");
    const std::string to = Codec<std::string>::Parse(j["to"], c);
    t.to = -1;
    // Looks through the JSON and not the compiled list, yet the position fits both: the first pass
    // adds one state per entry, in order, or fails. Names are unique by then, so there is at most
    // one match.
    for (size_t i = 0; i < states.size(); ++i)
      if (states[i].is_object() && states[i].value("name", "") == to) t.to = static_cast<int>(i);
    if (t.to < 0) c.Fail("no state \"" + to + "\"");
  }
  if (j.contains("trigger")) t.trigger = ParameterOf(ac, j, "trigger", AnimatorParameterType::Trigger, c);
  t.atEnd = Read<bool>(j, "atEnd", c, false);
  // With neither of them, nothing would ever take the transition.
  if (t.trigger < 0 && !t.atEnd) c.Fail("a transition needs a \"trigger\" or \"atEnd\": true");
  if (j.contains("when")) {
    auto s = c.At("when");
    const Json& w = j["when"];
    c.CheckKeys(w, {"parameter", "greater", "less"}, "a condition");
    if (!w.contains("parameter")) c.Fail("a condition needs \"parameter\"");
    t.when.parameter = ParameterOf(ac, w, "parameter", AnimatorParameterType::Float, c);
    // Equal answers mean that both limits are given or both are missing; either way the condition
    // is rejected.
    if (w.contains("greater") == w.contains("less")) c.Fail("a condition needs one of \"greater\" or \"less\"");
    t.when.greater = w.contains("greater");
    t.when.threshold = Read<float>(w, t.when.greater ? "greater" : "less", c, 0);
  }
  return t;
}

}  // namespace

int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::Compile(const Json& j, LoadContext& c) {
  c.CheckKeys(j, {"parameters", "defaultState", "states", "anyState"}, "an animator controller");
  auto ac = std::make_shared<AnimatorController>();
  if (j.contains("parameters")) {
    auto s = c.At("parameters");
    const Json& ps = j["parameters"];
    if (!ps.is_array()) c.Expected("an array of parameters", ps);
    for (size_t i = 0; i < ps.size(); ++i) {
      auto si = c.At(i);
      c.CheckKeys(ps[i], {"name", "type", "default"}, "a parameter");
      AnimatorParameter p;
      if (!ps[i].contains("name")) c.Fail("a parameter needs \"name\"");
      p.name = Read<std::string>(ps[i], "name", c, "");
      // Tested before the parameter is added, as it would otherwise find itself. Uniqueness
      // matters because FindParameter returns the first match and could never reach a second.
      if (ac->FindParameter(p.name) >= 0) c.Fail("parameter \"" + p.name + "\" is declared twice");
      const std::string type = Read<std::string>(ps[i], "type", c, "float");
      if (type == "trigger")
        p.type = AnimatorParameterType::Trigger;
      else if (type != "float") {
        auto st = c.At("type");
        c.Fail("a parameter's type is \"float\" or \"trigger\", not \"" + type + "\"");
      }
      // The default is parsed for triggers too, but Animator starts every trigger unset.
      p.defaultValue = Read<float>(ps[i], "default", c, 0);
      ac->parameters.push_back(p);
    }
  }
  if (!j.contains("states")) c.Fail("an animator controller needs \"states\"");
  const Json& states = j["states"];
  {
    auto ss = c.At("states");
    // An empty list is refused because Animator enters a default state on reset and indexes the
    // list without a check.
    if (!states.is_array() || states.empty()) c.Expected("a non-empty array of states", states);
    for (size_t i = 0; i < states.size(); ++i) {
      auto si = c.At(i);
      const Json& sj = states[i];
      c.CheckKeys(sj, {"name", "clip", "speed", "speedParameter", "transitions"}, "a state");
      AnimatorState st;
      if (!sj.contains("name")) c.Fail("a state needs \"name\"");
      st.name = Read<std::string>(sj, "name", c, "");
      if (ac->FindState(st.name) >= 0) c.Fail("state \"" + st.name + "\" is declared twice");
      if (sj.contains("clip")) {
        auto sc = c.At("clip");
        const Json& cj = sj["clip"];
        // A string names a clip asset; anything else is compiled here as an inline clip.
        if (cj.is_string()) {
          const std::string path = CompileAssetPath(cj, c);
          // An error inside the clip's own file is caught so that it can be passed on along with
          // this controller's context and the path that led there.
          try {
            st.clip = Assets::Load<AnimationClip>(path);
          } catch (const DataError& e) {
            FailAsset(c, path, e);
          }
        } else {
          st.clip = AnimationClip::Compile(cj, c);
        }
      }
      // A factor on the animator's own speed. A speedParameter multiplies the result again, so 2
      // here with a parameter value of 0.5 plays at the animator's speed.
      st.speed = Read<float>(sj, "speed", c, 1);
      if (sj.contains("speedParameter"))
        st.speedParameter = ParameterOf(*ac, sj, "speedParameter", AnimatorParameterType::Float, c);
      ac->states.push_back(std::move(st));
    }
    // Second pass: transitions may name any state.
    for (size_t i = 0; i < states.size(); ++i) {
      if (!states[i].contains("transitions")) continue;
      auto si = c.At(i);
      auto st = c.At("transitions");
      const Json& ts = states[i]["transitions"];
      if (!ts.is_array()) c.Expected("an array of transitions", ts);
      for (size_t k = 0; k < ts.size(); ++k) {
        auto sk = c.At(k);
        // Index i is valid in both the JSON and the compiled states, for the same reason as in
        // CompileTransition.
        ac->states[i].transitions.push_back(CompileTransition(*ac, states, ts[k], c));
      }
    }
  }
  // Compiled after the states, whose indices these transitions point to. Animator tries this list
  // before the current state's own, and a target may be the state already playing, which then
  // restarts.
  if (j.contains("anyState")) {
    auto s = c.At("anyState");
    const Json& ts = j["anyState"];
    if (!ts.is_array()) c.Expected("an array of transitions", ts);
    for (size_t k = 0; k < ts.size(); ++k) {
      auto sk = c.At(k);
      ac->anyState.push_back(CompileTransition(*ac, states, ts[k], c));
    }
  }
  if (j.contains("defaultState")) {
    auto s = c.At("defaultState");
    const std::string name = Codec<std::string>::Parse(j["defaultState"], c);
    // Looked up among the compiled states, so this has to follow them. Without the key, the
    // initial value of defaultState stands.
    ac->defaultState = ac->FindState(name);
    if (ac->defaultState < 0) c.Fail("no state \"" + name + "\"");
  }
  return ac;
}

std::shared_ptr<AnimatorController> AnimatorController::LoadAsset(AssetSource& source) {
  const DataFile& f = source.data();
  LoadContext c(f, nullptr);
  return Compile(f.root(), c);
}

}  // namespace cw
