#pragma once
class CThing
{
public:
  void draw();
};
struct ThingBrush
{
  int width;
};
enum class ThingKind
{
  Round
};
