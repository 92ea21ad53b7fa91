#pragma once
// Marks a component whose object the text pulsers beneath it fade by: its distance from the
// vehicle, not theirs (a stranded human is one). Lets widgets/ know it without vehicle/.
namespace cw {

class ITextPulserHost {
 public:
  virtual ~ITextPulserHost() = default;
};

}  // namespace cw
