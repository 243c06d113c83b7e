import { useState } from 'react';
import type { TourDocument } from '../../model.ts';
import { renameProject, setStartScene } from '../../operations/project.ts';
import { setTrainingFields } from '../../operations/settings.ts';
import { useSession } from '../../shared/hooks.ts';
import { AssistantCard } from './AssistantCard.tsx';
import { Card, TextField, Toggle } from './fields.tsx';
import { QuizEditor } from './QuizEditor.tsx';
import { plural } from '../../words.ts';
import { NameField } from '../NameInput.tsx';

/** The project's name and start scene, training mode with a quiz per room, and the voice assistant. */
export function GeneralPage({ document }: { document: TourDocument }) {
  const session = useSession();
  const [quizSceneId, setQuizSceneId] = useState<string>('');
  const quizScene = document.scenes.find((s) => s.id === quizSceneId) ?? document.scenes[0];
  return (
    <div className="card-grid">
      <Card title="Project">
        <NameField label="Tour name" value={document.name} onChange={(v) => session.apply(renameProject(document, v))} />
        <label className="field">
          <span>Start scene</span>
          <select value={document.settings?.startSceneId ?? ''} onChange={(e) => session.apply(setStartScene(document, e.target.value))}>
            <option value="">First scene</option>
            {document.scenes.map((s) => (
              <option key={s.id} value={s.id}>
                {s.name}
              </option>
            ))}
          </select>
          <span className="muted small">Where every visitor begins.</span>
        </label>
      </Card>
      <Card title="Training">
        <Toggle
          label="Offer training mode"
          hint="Visitors choose between exploring and a room-by-room course of quizzes."
          checked={document.training.enabled}
          onChange={(v) => session.apply(setTrainingFields(document, { enabled: v }))}
        />
        <TextField label="Explore button" value={document.training.tourButtonLabel} onChange={(v) => session.apply(setTrainingFields(document, { tourButtonLabel: v }))} />
        <TextField label="Training button" value={document.training.trainingButtonLabel} onChange={(v) => session.apply(setTrainingFields(document, { trainingButtonLabel: v }))} />
      </Card>
      <AssistantCard document={document} />
      <Card title="Room quizzes" wide>
        {quizScene ? (
          <>
            <label className="field">
              <span>Room</span>
              <select value={quizScene.id} onChange={(e) => setQuizSceneId(e.target.value)} aria-label="Quiz room">
                {document.scenes.map((s) => (
                  <option key={s.id} value={s.id}>
                    {s.name}
                    {s.quiz?.enabled && s.quiz.questions.length > 0 ? ` (${s.quiz.questions.length} ${plural(s.quiz.questions.length, 'question')})` : ''}
                  </option>
                ))}
              </select>
            </label>
            <QuizEditor document={document} scene={quizScene} />
          </>
        ) : (
          <p className="muted">Add scenes to write quizzes for them.</p>
        )}
      </Card>
    </div>
  );
}
