import { Crosshair, Eye, X } from 'lucide-react';
import { placementBanner } from '../../operations/placement.ts';
import { applyArrivalView, cancelArrivalPick, cancelPlacement } from '../../session/placement.ts';
import { useSession, useUi } from '../../shared/hooks.ts';

/** The lines over the panorama while a click places a hotspot or the author chooses an arrival view. */
export function ViewBanners() {
  const session = useSession();
  const placement = useUi((ui) => ui.placement);
  const picking = useUi((ui) => ui.arrivalPick !== null);
  return (
    <>
      {placement && (
        <div className="view-banner placement-banner" role="status" data-testid="placement-banner">
          <Crosshair size={15} />
          <span>{placementBanner(placement)}</span>
          <button type="button" className="btn btn-small" onClick={() => cancelPlacement(session)}>
            <X size={13} /> Cancel
          </button>
        </div>
      )}
      {picking && (
        <div className="view-banner arrival-banner" role="status" data-testid="arrival-banner">
          <Eye size={15} />
          <span>Look where visitors should face when they arrive here</span>
          <button type="button" className="btn btn-small btn-primary" onClick={() => applyArrivalView(session)}>
            Use this view
          </button>
          <button type="button" className="btn btn-small" onClick={() => cancelArrivalPick(session)}>
            Cancel
          </button>
        </div>
      )}
    </>
  );
}
