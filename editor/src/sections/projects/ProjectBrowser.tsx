import { FolderOpen, HardDrive, Layers, Plus, Trash2 } from 'lucide-react';
import { useDocumentSlice, useSession, useTourDocument, useUi } from '../../shared/hooks.ts';
import { plural } from '../../words.ts';

export function ProjectBrowser() {
  const session = useSession();
  const document = useTourDocument();
  const projectPath = useDocumentSlice((slice) => slice.projectPath);
  const projects = useUi((ui) => ui.projects);
  const browserProject = useUi((ui) => ui.browserProject);
  return (
    <div className="page">
      <header className="page-head">
        <div>
          <p className="eyebrow">Projects</p>
          <h1>Projects</h1>
          <p className="lede">Open a recent tour or start a new one.</p>
        </div>
        <div className="page-actions">
          <button type="button" className="btn btn-primary" onClick={() => void session.files.newProject()}>
            <Plus size={16} /> New project
          </button>
        </div>
      </header>
      <div className="card-grid">
        <section className="card">
          <h2>Current workspace</h2>
          <p className="card-title">{document.name}</p>
          <p className="muted">
            {document.scenes.length} {plural(document.scenes.length, 'scene')} · {document.assets.length} {plural(document.assets.length, 'asset')}
          </p>
        </section>
        {session.hasHost && (
          <section className="card card-wide">
            <h2>Recent projects</h2>
            {projects.length === 0 ? (
              <div className="empty-state small">
                <Layers size={22} />
                <p className="card-title">No projects yet</p>
                <p className="muted">New projects are saved automatically to Documents\Orivex Studio\Projects</p>
              </div>
            ) : (
              <ul className="project-list">
                {projects.map((project) => (
                  <li key={project.path} className={project.path === projectPath ? 'current' : ''}>
                    <button type="button" className="project-open" onClick={() => void session.files.openProject(project.path)}>
                      <FolderOpen size={16} />
                      <span className="project-name">{project.name}</span>
                      <span className="muted">
                        {project.sceneCount} {plural(project.sceneCount, 'scene')}
                        {project.updatedAt > 0 ? ` · ${new Date(project.updatedAt * 1000).toLocaleDateString()}` : ''}
                      </span>
                    </button>
                    <button type="button" className="icon-btn danger" title="Delete project" aria-label="Delete project" onClick={() => void session.files.deleteProject(project)}>
                      <Trash2 size={15} />
                    </button>
                  </li>
                ))}
              </ul>
            )}
          </section>
        )}
        {!session.hasHost && (
          <section className="card">
            <h2>Browser library</h2>
            {browserProject ? (
              <>
                <p className="card-title">
                  <HardDrive size={15} /> {browserProject.name}
                </p>
                <p className="muted">
                  {browserProject.sceneCount} {plural(browserProject.sceneCount, 'scene')}, kept in this browser
                </p>
                <button type="button" className="btn" onClick={() => void session.files.openBrowserProject()}>
                  Open saved
                </button>
              </>
            ) : (
              <p className="muted">Save a project to keep a copy in this browser.</p>
            )}
          </section>
        )}
      </div>
    </div>
  );
}
