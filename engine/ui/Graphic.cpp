/*
 * Gives canvas graphics their shared defaults: the rectangle comes from the RectTransform on the
 * same object, and shapes without a picture of their own sample the white sprite.
 */
#include "engine/ui/Graphic.h"

#include "engine/data/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/scene/CreationOrder.h"

namespace cw {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

const Sprite* Graphic::Texture(float) const { return Sprite::White().get(); }

void Graphic::Describe(TypeBuilder<Graphic>& d) {
  d.Order(CreationOrder::kGraphic);
  d.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

CW_REGISTER_COMPONENT(Graphic);

}  // namespace cw
